// A file opened for reading: a positioned byte source with a line reader for text
// files (configuration lists, version files, command output) and whole-file reads.
// Absolute unit paths resolve under the unit root. Not for writing (QNTfileout).
#pragma once

#include <cstdint>
#include <cstdio>

#include "QNFTlib/files/QNTinStream.h"
#include "QNFTlib/files/QNTlineReader.h"

class QNTastr;
class QNTout;

class QNTfilein : public QNTinStream {
 public:
  QNTfilein() = default;
  // Opens at once; the result is not reported (test size() or eof()).
  explicit QNTfilein(const char* path);
  // Takes over an open stream.
  explicit QNTfilein(FILE* f);
  ~QNTfilein() override;
  QNTfilein(const QNTfilein&) = delete;
  QNTfilein& operator=(const QNTfilein&) = delete;

  [[nodiscard]] int open(const char* path);
  // Closes the current file and takes f: 0, or the result of closing when f is null.
  int attach(FILE* f);
  [[nodiscard]] int close();

  [[nodiscard]] int getc() override;
  int getcNoWait() override { return getc(); }
  [[nodiscard]] int peek() override;
  int getcTimeout(uint64_t) override { return getc(); }
  [[nodiscard]] int read(void* buf, int n) override;
  bool eof() override;
  [[nodiscard]] int skipInput() override;

  int64_t tell() override;
  [[nodiscard]] int seek(int64_t pos) override;
  [[nodiscard]] int seekRelative(int64_t offset) override;
  // The size measured when the file was opened, -1 when none is open.
  int64_t size() override { return size_; }
  // Measures the size afresh and moves to the start.
  int64_t measureSize();

  const char* readLine() { return lines_.readLine(); }
  const char* readLineRaw() { return lines_.readLineRaw(); }

  // The whole file from its start into s. 0; -6846 when the file holds a NUL byte (s
  // then ends before it); -6841 a read error; -6842 not open.
  [[nodiscard]] int readAll(QNTastr& s);
  // A new[] array one byte longer than the file (the spare byte is set to NUL) holding
  // the whole file, or null; *result: the size, 0 for an empty file, -6842 not open,
  // -6841 a short read or no memory.
  char* readAllAlloc(int64_t* result);
  // Copies n bytes (n < 0: up to the end) to out: 0 at the end, or the size of the last
  // piece when all n were copied; a negative code for a read or write error.
  int64_t copyTo(QNTout& out, int64_t n);

  FILE* stream() const { return stream_; }

 private:
  int64_t measure();

  FILE* stream_ = nullptr;
  int64_t size_ = -1;
  QNTlineReader lines_;
};
