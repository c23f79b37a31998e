// Decoding and writing single UTF-8 sequences, shared by the converters and the
// encoding checks so that they all agree on what valid UTF-8 is. Not for whole texts.
#pragma once

#include <cstddef>
#include <cstdint>

struct QNTutf8Sequence {
  int status;          // 0, or kCharsetShortSequence / kCharsetBadLead
  uint32_t codePoint;  // valid when status is 0
  int length;          // bytes taken when status is 0
};

// Decodes the sequence whose lead byte (128 or more) is at text. Overlong forms and
// values above U+10FFFF are refused as kCharsetBadLead: they would let C0 80 smuggle a
// NUL or C0 AF a '/' past checks made on the decoded text. Never reads past a NUL.
QNTutf8Sequence QNFdecodeUtf8(const unsigned char* text);

// Writes a code point below U+110000 as UTF-8 at out; returns the bytes written (1 to 4).
int QNFputUtf8(char* out, uint32_t codePoint);
