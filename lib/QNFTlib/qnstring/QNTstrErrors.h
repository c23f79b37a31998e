// The results of the older string class's number conversion (QNTstr::toInt64 and its
// 32-bit twins). A positive result is no code of this band: it is the 1-based position
// of the digit that stopped the conversion.
#pragma once

namespace QNNstrError {

constexpr int kBadRadix = -7297;  // no prefix, and a radix outside 2..16
constexpr int kLoneSign = -7298;  // a sign with nothing behind it
constexpr int kEmpty = -7299;     // the null or an empty string

}  // namespace QNNstrError
