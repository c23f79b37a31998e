// The results of the lean variable family's decode. The family keeps the small codes
// its callers test for; the main family's band (QNTsvarErrors.h) does not apply here.
#pragma once

namespace lean::QNNsvarLeanError {

constexpr int kRefused = -1;      // a registered variable refused its item
constexpr int kUnknownType = -2;  // an item nobody handles has an unknown type letter, or its
                                  // text has no NUL before the end of the message
constexpr int kBadLength = -3;    // an item nobody handles has a negative block length

}  // namespace lean::QNNsvarLeanError
