#include "QNFTlib/selterm/QNTselTermToken.h"

#include <string>

// Constant-initialised, so it holds its value before any code of any module runs.
constinit const size_t QNVselTermTokenLength = std::char_traits<char>::length(kSelTermToken);
