// A file opened for writing: an output device on a stdio stream that the object owns.
// Absolute unit paths resolve under the unit root. Not for reading (QNTfilein) and
// not a printer: format through a QNTprint on top of it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "QNFTlib/print/QNToutStream.h"

class QNTin;

class QNTfileout : public QNToutStream {
 public:
  // Flags of open.
  static constexpr int kMustExist = 1;
  static constexpr int kMustNotExist = 2;  // created exclusively: never an existing file
  static constexpr int kAppend = 4;

  QNTfileout() = default;
  // Opens at once; a null or empty path, or a failed condition, leaves it closed.
  QNTfileout(const char* path, int flags);
  // Takes over an open stream (closed by the destructor).
  explicit QNTfileout(FILE* f) : stream_(f) {}
  ~QNTfileout() override;
  QNTfileout(const QNTfileout&) = delete;
  QNTfileout& operator=(const QNTfileout&) = delete;

  // Closes any open file first. 0, -6848 null or empty path, -6845 exists but must not,
  // -6844 missing but must exist, -6843 cannot be opened.
  [[nodiscard]] int open(const char* path, int flags);
  // 0 when nothing was open or closing succeeded, else the stdio result.
  int close();
  bool isOpen() const { return stream_ != nullptr; }

  int putc(int c) override;
  [[nodiscard]] int write(const void* data, int n) override;
  [[nodiscard]] int puts(const char* text) override;
  [[nodiscard]] int flush(bool sync) override;
  bool isFull() override { return false; }

  [[nodiscard]] int tell() override;
  [[nodiscard]] int seek(int pos) override;
  // The file's length, with the write position left where it was; -1 not open, -2
  // when the length does not fit (size64 gives it).
  [[nodiscard]] int size() override;
  int64_t size64();

  // Copies n bytes (n < 0: up to the end) from in: the count copied, or the negative
  // code of a read error (other than the end of input) or of a failed write.
  int64_t copyFrom(QNTin& in, int64_t n);
  // The characters of text from the last to the first.
  [[nodiscard]] int putsReversed(const char* text);

 private:
  FILE* stream_ = nullptr;
};
