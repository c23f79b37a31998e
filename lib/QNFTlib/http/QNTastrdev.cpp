/*
 * Appends device output to the string; putc reports one character.
 */
#include "QNFTlib/http/QNTastrdev.h"

#include <climits>

int QNTastrdev::putc(int c) {
  appendChar(c);
  return 1;
}

int QNTastrdev::puts(const char* text) {
  if (text != nullptr) appendText(text, INT_MAX);
  return 0;
}
