/*
 * Small helpers that rewrite the caller's text in its own buffer, so its length stays the same.
 */
#include "QNFTlib/base/QNFtextUtil.h"

#include <cctype>
#include <cstring>
#include <unistd.h>
#include <utility>

void QNFstrupr(char* s) {
  if (s == nullptr) return;
  // The cast keeps bytes from 0x80 up from reaching toupper as negative values.
  for (; *s != 0; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

void QNFstrlwr(char* s) {
  if (s == nullptr) return;
  for (; *s != 0; ++s) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

void QNFstrrev(char* s) {
  if (s == nullptr) return;
  size_t n = std::strlen(s);
  for (size_t i = 0; n > 1 && i < n / 2; ++i) std::swap(s[i], s[n - 1 - i]);
}

int QNFsleepUs(unsigned int microseconds) { return usleep(microseconds); }
