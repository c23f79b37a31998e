// Reading the text form of a 32-bit system variable. Not a general number parser:
// that is QNTastrc::toInt64, which takes A-F as digits in any radix and would read a
// word such as "abc" as a decimal number.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastrc.h"

// True, with the value in out, when the whole text is an optional sign, an optional
// radix prefix of QNTastrc::toInt64 (0x, #, $, %, o) and at least one digit of that
// radix (10 without a prefix). Too many digits wrap as in toInt64.
bool QNFsvarNumberText(const QNTastrc& text, int64_t* out);
