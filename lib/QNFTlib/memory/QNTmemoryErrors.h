// Result codes of the memory module (band -5049 to -5043).
#pragma once

// QNTmemfile::open.
inline constexpr int kMemNotRegularFile = -5043;
inline constexpr int kMemCannotMap = -5046;
inline constexpr int kMemNoStatus = -5047;
inline constexpr int kMemCannotOpen = -5048;
inline constexpr int kMemNoPath = -5049;
