// Decodes base64 text that is broken into lines, as it stands between two XML tags:
// each line is decoded on its own, and lines that are empty or hold only blanks and
// tabs (the indentation before a closing tag) are skipped.
#pragma once

#include "QNFTlib/containers/QNTbyteArray.h"

// The bytes of every line in target (emptied first): 1, or 0 when a line is not
// base64. A null text counts as the empty text.
int QNFdecodeBase64Lines(const char* text, QNTbyteArray& target);
