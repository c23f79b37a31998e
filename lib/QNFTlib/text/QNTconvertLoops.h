// The conversion loops that several converters share: single-byte code pages to
// UTF-8 and UTF-8 to single-byte code pages. Internal to the converters; the caller
// sizes the output first.
#pragma once

#include <cstdint>

namespace QNNconvertLoops {

// Writes text as UTF-8, each byte of 128 or more as codePoint(byte); 1 when such a
// byte occurred, else 0. out needs 3 * length + 1 bytes.
int bytesToUtf8(const char* text, char* out, uint32_t (*codePoint)(unsigned char));

// Decodes UTF-8 text and writes byteOf(code point) for each sequence (-1: no form).
// A character without form is written as replacement with status replacedStatus
// (which then stays), or stops the conversion with kCharsetNoForm when replacement
// is 0. A sequence that fails to decode stops it with the decoder's code. Status
// otherwise 1 when a sequence occurred, else 0. out needs length + 1 bytes; the NUL
// is always written.
int utf8ToBytes(const char* text, char* out, char replacement, int (*byteOf)(uint32_t),
                int replacedStatus);

}  // namespace QNNconvertLoops
