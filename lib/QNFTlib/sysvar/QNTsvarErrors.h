// The error band of the system variables and their manager (-8345 to -8349). Not for
// the core link that carries the items, which has its own band.
#pragma once

namespace QNNsvarError {

constexpr int kCorrected = -8345;     // a variable stored a corrected value: counts as success
constexpr int kBadLength = -8346;     // block count other than the size, negative count, or an
                                      // item cut short by the end of its message
constexpr int kUnknownId = -8347;     // no variable with that id
constexpr int kTypeMismatch = -8348;  // the item's type is not the variable's, or the variable
                                      // refused its item
constexpr int kUnknownType = -8349;   // an item of an unknown id with an unknown type code

}  // namespace QNNsvarError
