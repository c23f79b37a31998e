// Closes one standard file when it goes out of scope, so that every return of a
// reader closes what it opened. Not a file class: it neither opens nor reads.
#pragma once

#include <cstdio>

class QNTfileCloser {
 public:
  explicit QNTfileCloser(FILE* f) : file_(f) {}
  ~QNTfileCloser() {
    if (file_ != nullptr) std::fclose(file_);
  }
  QNTfileCloser(const QNTfileCloser&) = delete;
  QNTfileCloser& operator=(const QNTfileCloser&) = delete;

  FILE* get() const { return file_; }

 private:
  FILE* file_;
};
