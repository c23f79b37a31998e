// An owned, NUL-terminated copy of (the start of) a text, for keeping a caller's
// text beyond the call. Not a string class: no operations beyond set and read.
#pragma once

#include <memory>

class QNTtextCopy {
 public:
  // Copies the first min(length, maxLen) characters (all when maxLen < 1); a null text
  // leaves the object empty.
  void set(const char* text, int maxLen);

  const char* text() const { return text_.get(); }
  int length() const { return len_; }

 private:
  std::unique_ptr<char[]> text_;
  int len_ = 0;
};
