// The pieces of the ui process's run beside its parts: the meter share's key, the
// first poll's delay, the clock check at start, the loop that redraws the panel after
// every step, and the panel's look at the end.
#pragma once

#include <cstdint>
#include <string>

class IPClogger;
class QNTselFDSET;
class R7sysifc;
class UIclient;
class UIfrontpanel;

namespace UIstart {

// Four 32-bit levels written by the audio engine.
inline constexpr int kMeterKey = 0x76135902;
inline constexpr uint32_t kMeterBytes = 16;
inline constexpr int64_t kFirstPollUs = 500'000;
// What "date" prints is read up to this length.
inline constexpr size_t kDateLimit = 1000;
inline constexpr const char* kNotUtc = "The Linux-OS is not configured for UTC time!";
// The LED register at the end.
inline constexpr uint8_t kLedStopped = 253;
inline constexpr int kFullContrast = 100;

// Whether the output of "date" says UTC; a command that does not start does not.
bool dateSaysUtc();
// The popup with kNotUtc when the system clock is not in UTC.
void checkUtc(R7sysifc& model);
// Runs the loop through its runUntil until the core closes the link (0) or a wait fails
// (-1, logged), redrawing the panel after every step; a wait that a caught signal
// breaks off only ends its step.
int runLoop(QNTselFDSET& loop, UIclient& client, UIfrontpanel& panel, IPClogger& log);
// The panel dark, at full contrast, the LED register at kLedStopped.
void blank(UIfrontpanel& panel);

}  // namespace UIstart
