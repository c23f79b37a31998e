// Result codes of the output devices and printers (band -6838 to -6849, shared with
// the file devices, which keep their own codes). Not for the printers themselves:
// they report nothing and only pass on a device's flush result.
#pragma once

namespace QNNprintCode {

inline constexpr int kOutBadArgument = -6848;  // null pointer, negative or zero length
inline constexpr int kOutStreamFull = -6847;   // memory stream cannot take more bytes
inline constexpr int kOutNotOpen = -6842;      // handle device without FILE stream

}  // namespace QNNprintCode
