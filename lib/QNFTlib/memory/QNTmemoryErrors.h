// Result codes of the memory module (bands -5049 to -5043 and -8899 to -8892).
#pragma once

// QNTmemfile::open.
inline constexpr int kMemNotRegularFile = -5043;
inline constexpr int kMemCannotMap = -5046;
inline constexpr int kMemNoStatus = -5047;
inline constexpr int kMemCannotOpen = -5048;
inline constexpr int kMemNoPath = -5049;

// QNTdirectAccess (band -8899 to -8892).
inline constexpr int kDirectSizeZero = -8892;
inline constexpr int kDirectSizeRefused = -8893;
inline constexpr int kDirectStartRefused = -8894;
inline constexpr int kDirectCannotMap = -8895;
inline constexpr int kDirectOutOfRange = -8898;
inline constexpr int kDirectNotOpen = -8899;
