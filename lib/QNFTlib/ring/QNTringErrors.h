// Result codes of the record ring's save. Not for load, which answers true or false.
#pragma once

inline constexpr int kRingNoPath = -1;        // a null or empty path
inline constexpr int kRingCannotCreate = -2;  // the temporary file cannot be created
inline constexpr int kRingWriteFailed = -3;   // writing or flushing the records failed
inline constexpr int kRingRenameFailed = -4;  // the file cannot replace the old one
