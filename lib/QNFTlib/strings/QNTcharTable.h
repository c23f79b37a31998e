// The library's character table: for each of the 256 Windows-1252 byte values
// its letter class, collation weight and case forms. Comparison, search and
// case changes of the strings are built on it. Not a locale: it never changes.
#pragma once

#include <cstdint>

struct QNTcharInfo {
  enum : uint8_t { kNoCase = 0, kLower = 1, kUpper = 2 };
  uint8_t cls;     // kNoCase, kLower or kUpper
  uint8_t weight;  // collation weight; all 256 weights differ
  uint8_t other;   // the case partner for kLower and kUpper, else 0
  uint8_t upper;   // the upper-case partner for kLower, else the character itself
};
static_assert(sizeof(QNTcharInfo) == 4);

// The entry of c, taken as an unsigned byte.
const QNTcharInfo& charInfo(int c);
// The whole table, 256 entries indexed by the unsigned byte.
const QNTcharInfo* charTable();
// The upper byte of c's entry.
int QNFtoUpper(int c);
