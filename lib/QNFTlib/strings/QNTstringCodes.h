// The codes a broken string invariant is thrown with (as a plain int), in the
// order QNTastr::validate tests them. Not results: string operations that
// merely get bad arguments do nothing instead.
#pragma once

inline constexpr int kStrNullText = -1;          // text is null
inline constexpr int kStrEmptyWithLength = -2;   // no block, but length is not 0
inline constexpr int kStrEmptyWithText = -3;     // no block, but text is not the empty text
inline constexpr int kStrBlockButEmpty = -4;     // a block, but length < 1
inline constexpr int kStrTextOutsideBlock = -5;  // a block, but text is not its characters
inline constexpr int kStrLengthTooLarge = -6;    // length >= capacity
inline constexpr int kStrBlockStartsWithNul = -7;
inline constexpr int kStrBadReferences = -8;  // references < 1
inline constexpr int kStrNoNulAtLength = -9;
