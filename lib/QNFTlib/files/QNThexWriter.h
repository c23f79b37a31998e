// Writes hexadecimal digits of fixed-width numbers at a caller's text cursor and
// advances it. Not a printer: no NUL is written and nothing is padded or prefixed.
#pragma once

#include <cstdint>

class QNThexWriter {
 public:
  QNThexWriter(char** cursor, bool upper) : cursor_(cursor), upper_(upper) {}

  void put8(uint8_t v) { putDigits(v, 2); }
  void put16(uint16_t v) { putDigits(v, 4); }
  void put32(uint32_t v) { putDigits(v, 8); }
  void put64(uint64_t v) { putDigits(v, 16); }

 private:
  void putDigits(uint64_t v, int digits);

  char** cursor_;
  bool upper_;
};
