// Turns a free text (a unit or peer name) into a fragment that is safe inside a file
// name. Not a path check: the result never holds a '/', so it names no directory.
#pragma once

#include "QNFTlib/strings/QNTastr.h"

// At most the first 31 characters; letters, digits, '-', '.' and '_' stay, every other
// byte becomes '_'. Null gives the empty text.
QNTastr QNFsanitizeName(const char* text);
