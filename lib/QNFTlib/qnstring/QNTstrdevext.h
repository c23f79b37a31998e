// An output device that appends every character to a QNTstr of the caller's: the device
// of a printer into an older-generation string. A NUL character adds nothing (the
// string's += rule). Not the string's owner, and never full.
#pragma once

#include "QNFTlib/print/QNTout.h"

class QNTstr;

class QNTstrdevext : public QNTout {
 public:
  // A null target drops everything.
  explicit QNTstrdevext(QNTstr* target) : target_(target) {}
  QNTstrdevext(const QNTstrdevext&) = delete;
  QNTstrdevext& operator=(const QNTstrdevext&) = delete;

  int putc(int c) override;
  bool isFull() override { return false; }

  QNTstr* target() const { return target_; }

 private:
  QNTstr* target_;
};
