// Writes the raw bytes of a request to a request log with the value of every
// Authorization field of the header replaced by '*', so credentials never reach the
// log in the clear; the byte count stays that of the request. Works across blocks of
// any size. A field is found as the request parser finds it: a line ends at CR, the
// next one starts after any blanks (space, tab, LF), its name runs to the colon, its
// value to the next CR; the name is matched without regard to case, so whatever the
// parser could take as credentials is masked. Not a parser itself.
#pragma once

#include <cstdint>
#include <cstdio>

class QNThttpLogMask {
 public:
  void write(std::FILE* file, const char* data, int length);

 private:
  char filter(char c);

  int lineMatched_ = 0;  // bytes of "authorization:" after the line's blanks; -1 no match
  bool masking_ = false;
  bool inHeader_ = true;
  uint32_t lastFour_ = 0;
};
