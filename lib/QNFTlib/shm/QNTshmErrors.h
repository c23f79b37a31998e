// Result codes of the shared-memory segments (band -3545 to -3549). The framers report
// bad arguments with -1 and never fail on garbage.
#pragma once

inline constexpr int kShmAttachFailed = -3545;  // the segment exists but cannot be attached
inline constexpr int kShmNoSegment = -3546;     // the segment can be neither created nor found
inline constexpr int kShmZeroSize = -3549;      // a segment of size 0 was asked for
inline constexpr int kFrameBadArgument = -1;    // framer: no data, or a length out of range
