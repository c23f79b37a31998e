// The updater's error thrower: a printable string with an error code. Printing a text
// into it and then QNmFlush throws a QNTqkErrora with that text and the code;
// throwCode and throwText throw at once.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTastrs.h"

class QNTssThrowa : public QNTastrs {
 public:
  QNTssThrowa() = default;
  QNTssThrowa(const char* text, int32_t code);
  using QNTastr::operator=;

  // Throws the text printed so far with the code.
  int flush(bool sync) override;
  [[noreturn]] void throwCode(int32_t code);
  [[noreturn]] void throwText(const char* text, int32_t code);

  int32_t code() const { return code_; }
  void setCode(int32_t code) { code_ = code; }

 private:
  int32_t code_ = 0;
};
