// The AES/EBU interface of the unit's sound card, reached through the IEC958 control
// elements of its second PCM device ("hw:0,1"): the receiver's lock, measured rate and
// channel status, and the transmitter's rate and channel status. Each call opens the
// device, does its work and closes it again. Not a PCM: the self-test sets the sample
// rate of the device's playback stream itself. On the simulated board the device text
// leads to the card the platform's audio setting names.
#pragma once

#include <cstdint>

#include "QNFTlib/alsa/QNTalsaCtl.h"

namespace QNNaesebu {
constexpr const char* kDevice = "hw:0,1";
constexpr const char* kRxStatus = "IEC958 Capture RXP Status";
constexpr const char* kRxChannel = "IEC958 Capture RXC Channel";
constexpr const char* kRxLockChange = "IEC958 Capture RXP Lock Change";
constexpr const char* kTxDefault = "IEC958 Playback Default";
constexpr const char* kTxState = "IEC958 Playback TXC State";
constexpr const char* kRxProcessing = "IEC958 Capture RXP Processing State";
constexpr const char* kTxSpdif = "IEC958 Playback TXC SPdif";
constexpr const char* kTxChannel = "IEC958 Playback TXC Channel";
// Bit 0 of the transmitter's "TXC SPdif" code: professional mode.
constexpr int32_t kTxProfessional = 0x01;
}  // namespace QNNaesebu

// The rate that bits 1 to 3 of the receiver status code (0 for "no rate"), or previous
// where the code says nothing of the rate (0x00, 0x02).
int QNFaesReceiverRate(int32_t status, int previous);
// The transmitter's "TXC SPdif" rate code of a rate; 0 (also 48000 Hz) for other rates.
int32_t QNFaesTransmitterCode(int rate);
// Channel-status byte 0 of the professional format for a transmitted rate.
uint8_t QNFaesProfessionalByte0(int rate);
// The rate a received channel status carries (professional when bit 0 of byte 0 is
// set, else the consumer format's byte 3), or previous when it carries none it knows.
int QNFaesChannelStatusRate(const uint8_t* status, int previous);

// All return -1 when the device cannot be opened or a status read fails, else 0.
// The rates and the professional flag keep their values where the receiver does not
// tell them.
int aesGetRxStatus(QNTalsaCtl& ctl, int* receiverRate, int* channelRate, int* professional,
                   int* lock);
int aesGetLock(QNTalsaCtl& ctl, int* lock);
// The lock change flag, written back when clear is set; the result of the open.
int aesGetLockChange(QNTalsaCtl& ctl, int* change, bool clear);
// Programs the transmitter for txRate with the rate code of rxRate (of the receiver's
// own measured rate when rxRate is 0).
int aesConfigureTx(QNTalsaCtl& ctl, int txRate, int rxRate, int professional);
// Sets the transmitter's and the receiver's processing state on an open accessor.
int aesSetStates(QNTalsaCtl& ctl);
