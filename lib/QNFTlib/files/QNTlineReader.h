// Reads text lines from a stdio stream into one growing buffer (1000 bytes at first,
// doubled up to 102400), so that a file of short lines costs one small allocation.
// Not for binary data: text after a NUL byte in a line is lost.
#pragma once

#include <cstdio>
#include <memory>

class QNTfilein;

class QNTlineReader {
 public:
  static constexpr int kInitialCapacity = 1000;
  static constexpr int kMaxCapacity = 102400;

  QNTlineReader() = default;
  QNTlineReader(const QNTlineReader&) = delete;
  QNTlineReader& operator=(const QNTlineReader&) = delete;

  // Binds to f (not owned); a null f also frees the buffer.
  void attach(FILE* f);
  void attach(QNTfilein& file);
  // Unbinds from the stream, keeping the buffer for the next one.
  void detach() { stream_ = nullptr; }

  // The next line without LF and one CR before it; null at the end of the file or when
  // the line does not fit the largest buffer (the rest of it then stays unread). The
  // text is valid until the next call.
  const char* readLine();
  // The same, keeping a CR.
  const char* readLineRaw();

  int capacity() const { return capacity_; }

 private:
  bool grow(int held);

  FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  int capacity_ = 0;
};
