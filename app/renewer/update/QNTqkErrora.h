// The exception of the updater's sequence: the failing step's text (possibly empty) and
// its code, -1 for the sequence's own text errors, else the failing operation's result.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTastrs.h"

class QNTssThrowa;

class QNTqkErrora {
 public:
  // Copies the thrower's text and code.
  explicit QNTqkErrora(const QNTssThrowa& thrower);
  QNTqkErrora(const char* text, int32_t code);
  QNTqkErrora(const QNTqkErrora& other);
  QNTqkErrora& operator=(const QNTqkErrora&) = delete;

  const QNTastrs& text() const { return text_; }
  int32_t code() const { return code_; }

 private:
  QNTastrs text_;
  int32_t code_;
};
