// Output on a stdio stream that belongs to the caller (standard output, standard error,
// an opened file), optionally writing CR before every LF that goes through putc. Not the
// owner of the stream: the destructor does not close it.
#pragma once

#include <cstdio>

#include "QNFTlib/print/QNTout.h"

class QNToutHandle : public QNTout {
 public:
  constexpr explicit QNToutHandle(FILE* stream = nullptr, bool crlf = false)
      : stream(stream), crlf(crlf) {}
  ~QNToutHandle() override { leaveFanOuts(); }
  QNToutHandle(const QNToutHandle&) = delete;
  QNToutHandle& operator=(const QNToutHandle&) = delete;

  // Without stream 0 (dropped); else 1.
  int putc(int c) override;
  // The bytes unchanged, without CR LF translation; kOutNotOpen without stream.
  [[nodiscard]] int write(const void* data, int n) override;
  // With crlf each character goes through putc; kOutNotOpen without stream.
  [[nodiscard]] int puts(const char* text) override;
  [[nodiscard]] int flush(bool sync) override;
  bool isFull() override { return false; }

  FILE* stream;  // null: the device is not open
  bool crlf;
};
