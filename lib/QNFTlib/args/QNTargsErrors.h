// The error codes of the keyword value parser QNTargScan.
#pragma once

namespace QNNargsError {

constexpr int kUsedTwice = -8842;     // an argument would be used twice
constexpr int kValueMissing = -8844;  // a keyword that needs a value is the last argument
constexpr int kBadType = -8845;       // a type letter other than L, l, s, p, P (or none)
constexpr int kItemPercent = -8846;   // an item of the format begins with '%'
constexpr int kKeywordBlank = -8847;  // a control character or blank inside a keyword
constexpr int kNullArgument = -8848;  // a null argument text
constexpr int kInvalid = -8849;       // invalid object or null format

}  // namespace QNNargsError
