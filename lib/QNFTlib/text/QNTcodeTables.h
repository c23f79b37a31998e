// The fixed code tables of the converters: code page 437 (DOS) and Windows-1252 (ANSI)
// against Unicode, and the translation between the two code pages. Not for the HTML
// entity names, which live with the entity table.
#pragma once

#include <cstdint>

namespace QNNcodeTables {

// Unicode code points of the DOS bytes 128 to 255 (index = byte - 128).
extern const uint16_t kDos[128];
// Unicode code points of the ANSI bytes 128 to 159; the five positions Windows-1252
// leaves undefined hold the code point of the same value.
extern const uint16_t kAnsi[32];
// For each ANSI byte 128 to 255 the DOS byte that shows the same character, or 0.
extern const uint8_t kAnsiToDos[128];

// The DOS byte (128 to 255) of a code point, or -1 when code page 437 lacks it.
int dosByteOf(uint32_t codePoint);
// The ANSI byte 128 to 159 whose table entry is the code point, or -1.
int ansiTableByteOf(uint32_t codePoint);
// The Unicode code point of an ANSI byte.
uint32_t ansiCodePoint(unsigned char byte);

}  // namespace QNNcodeTables
