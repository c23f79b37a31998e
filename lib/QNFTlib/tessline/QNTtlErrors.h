// Result codes of the audio-network helpers: the stream list (band -4734 to -4736) and
// the packet log (-3649).
#pragma once

inline constexpr int kTlStreamBadLine = -4734;     // a malformed line ended the load
inline constexpr int kTlStreamCannotOpen = -4735;  // the list file cannot be opened
inline constexpr int kTlStreamNoFile = -4736;      // no path, or no file to examine
inline constexpr int kPacketLogUnusable = -3649;   // not version 1, or capacity 0
