// Three small bench procedures on the PCM wrappers: a 1000 Hz tone on a device in 16
// or 32 bits, and a loop from a capture device to a playback device. Errors go to the
// printer as a text, the code and a line end. Not used by the self-test itself. The
// endless ones run until the stop flag (when given) is set.
#pragma once

#include <atomic>

#include "QNFTlib/pcm/QNTpcmCalls.h"

class QNTprint;

// Plays ms milliseconds of the tone (peak 8191.75, about -12 dB) on two channels.
int QNFplayTone16(const char* device, QNTprint& printer, int ms,
                  QNTpcmCalls& calls = QNTpcmCalls::real());
// Plays the tone at -12 dB on every channel until stopped.
int QNFplayTone32(const char* device, QNTprint& printer, const std::atomic<bool>* stop = nullptr,
                  QNTpcmCalls& calls = QNTpcmCalls::real());
// Every 50 ms takes what the capture device has (up to 2 s) and plays it, in pieces
// 10 ms apart, until stopped.
int QNFrecordToPlayback(const char* capture, const char* playback, QNTprint& printer,
                        const std::atomic<bool>* stop = nullptr,
                        QNTpcmCalls& calls = QNTpcmCalls::real());
