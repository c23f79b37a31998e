/*
 * Copies a bounded prefix into a stack buffer, replacing unwanted bytes one for one, so "Lab 1/2"
 * gives "Lab_1_2" and a two-byte character gives two underscores.
 */
#include "app/common/QNFsanitizeName.h"

namespace {

constexpr int kMaxLength = 31;

bool keeps(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

QNTastr QNFsanitizeName(const char* text) {
  if (text == nullptr) return QNTastr();
  char out[kMaxLength + 1];
  int n = 0;
  for (; n < kMaxLength && text[n] != '\0'; ++n) out[n] = keeps(text[n]) ? text[n] : '_';
  QNTastr name;
  name.assign(out, n);
  return name;
}
