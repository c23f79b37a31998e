// The character entity references of HTML 4.01 plus "apos;", sorted by code point,
// with an alphabetical index for lookups by name. Not for numeric character
// references, which the converters do not decode.
#pragma once

#include <cstdint>

struct QNTentity {
  int32_t code;      // the Unicode code point
  const char* name;  // the name including its trailing ';'
  bool notHtml;      // true for "apos;" alone, which HTML 4.01 does not define
};

inline constexpr int kEntityCount = 253;
// The longest entity name including its ';'.
inline constexpr int kEntityMaxName = 12;

// The code point of the entity whose name (with its ';') begins text; one leading
// '&' is skipped. 0 when none matches or text is null.
int QNFentityCode(const char* text);
// The entry of a code point, or null.
const QNTentity* QNFentityByCode(int codePoint);
// The name (with its ';') of a code point's entry, or null.
const char* QNFentityName(int codePoint);
// The code point of entry i in code order; 0 when i is not 0 to 252.
int QNFentityCodeAt(int i);
// The name of the i-th entry in alphabetical order; null when i is not 0 to 252.
const char* QNFentityNameAt(int i);
