// An output device that appends everything to a string that belongs to the caller. Not
// the string's owner; a NUL byte is never stored in it.
#pragma once

#include "QNFTlib/print/QNTout.h"

class QNTastr;

class QNTastrdevext : public QNTout {
 public:
  // A null target drops everything.
  explicit QNTastrdevext(QNTastr* target) : target_(target) {}
  ~QNTastrdevext() override { leaveFanOuts(); }
  QNTastrdevext(const QNTastrdevext&) = delete;
  QNTastrdevext& operator=(const QNTastrdevext&) = delete;

  int putc(int c) override;
  // A null text counts as empty.
  int puts(const char* text) override;
  bool isFull() override { return false; }

  QNTastr* target() const { return target_; }

 private:
  QNTastr* target_;
};
