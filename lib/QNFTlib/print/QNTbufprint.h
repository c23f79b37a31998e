// A printer into a caller's character array: the text stays NUL-terminated and is cut at
// size - 1 characters; nothing is allocated. Not for text of unknown length: use QNTastrs.
#pragma once

#include "QNFTlib/print/QNTbufoutkrnl.h"
#include "QNFTlib/print/QNTsprintkrnl.h"

class QNTbufprint : public QNTsprintkrnl {
 public:
  // size > 2, else no buffer: everything is dropped and text() is null.
  QNTbufprint(char* buf, int size);

  // Sets the write position (0 <= pos < size, else the start).
  QNTprint& setLevel(int pos) override;
  const char* text() const override { return device_.text(); }
  // Back to the start; the old text stays terminated until the next character.
  void clear() override { device_.seek(0); }
  int length() const override { return device_.length(); }

 private:
  QNTbufoutkrnl device_;
};
