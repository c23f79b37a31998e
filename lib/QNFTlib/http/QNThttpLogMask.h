// Writes the raw bytes of a request to a request log with the value of every
// Authorization field of the header replaced by '*', so credentials never reach the
// log in the clear; the byte count stays that of the request. Works across blocks of
// any size. Not a parser: it only recognises header lines.
#pragma once

#include <cstdint>
#include <cstdio>

class QNThttpLogMask {
 public:
  void write(std::FILE* file, const char* data, int length);

 private:
  char filter(char c);

  int lineMatched_ = 0;  // bytes of "authorization:" at the line's start; -1 no match
  bool masking_ = false;
  bool inHeader_ = true;
  uint32_t lastFour_ = 0;
};
