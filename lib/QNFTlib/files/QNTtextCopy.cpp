/*
 * Keeps a private copy of a text, cut to a limit.
 */
#include "QNFTlib/files/QNTtextCopy.h"

#include <cstring>

void QNTtextCopy::set(const char* text, int maxLen) {
  text_.reset();
  len_ = 0;
  if (text == nullptr) return;
  // With a limit, strnlen reads at most maxLen bytes, so text needs no NUL within them.
  const size_t limit = maxLen < 1 ? std::strlen(text) : strnlen(text, static_cast<size_t>(maxLen));
  text_ = std::make_unique<char[]>(limit + 1);
  std::memcpy(text_.get(), text, limit);
  text_[limit] = '\0';
  len_ = static_cast<int>(limit);
}
