// Result codes of the containers module's operations that can fail. The module has
// no band of its own: these are the small codes local to each operation.
#pragma once

// QNTbase64Dec::decode and the operations built on it.
inline constexpr int kBase64NullArgument = -1;
inline constexpr int kBase64BadInput = -2;

// QNTbisecRoot::findRoot and QNTbisecRoot::findExtremum.
inline constexpr int kBisecBadArguments = -1;
inline constexpr int kBisecNoSignChange = -2;
