// Error codes of the ALSA PCM wrappers, -9143 to -9149.
#pragma once

namespace QNNpcmError {
constexpr int kBadFormat = -9143;    // a sample format code other than 0 to 3
constexpr int kUnderrun = -9144;     // an underrun or overrun (the call answered -EPIPE)
constexpr int kNotOpen = -9145;      // no device open
constexpr int kBusy = -9146;         // the device is busy (open answered -EBUSY)
constexpr int kOpenFailed = -9147;   // the device could not be opened
constexpr int kBadArgument = -9148;  // empty device name, no buffer, a count below 1
constexpr int kCallFailed = -9149;   // an ALSA call failed
}  // namespace QNNpcmError
