// A 16-byte identifier (GUID) with its brace text form "{8-4-4-4-12}". Not a
// generator: values come from elsewhere; this only holds, compares and prints them.
#pragma once

#include <cstdint>

class QNTguid {
 public:
  static constexpr int kTextSize = 40;  // room for the 38 characters and the NUL

  bool isNull() const;
  bool equals(const QNTguid& other) const;
  // The eight bytes of data4 as one big-endian number.
  uint64_t low64() const;
  void setLow64(uint64_t v);
  // Accepted only for printable ASCII (32..126).
  void setFill(char c);
  // Writes 38 characters and a NUL to out (kTextSize bytes). An unset value shows the
  // fill character in every digit position; a NUL fill ends the text after "{".
  char* toText(char* out, bool upper) const;

  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
  bool valid = false;
  char fillChar = '\0';
};
