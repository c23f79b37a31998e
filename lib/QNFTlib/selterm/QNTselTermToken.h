// The token that ends the updater's select loop when its terminator receives it, and
// the token's length, computed before main for the terminator's comparison. Not the
// terminator itself: that receiver belongs to the updater.
#pragma once

#include <cstddef>

inline constexpr char kSelTermToken[] = "SelTerm!!";

// 9: the bytes of the token without its NUL.
extern const size_t QNVselTermTokenLength;
