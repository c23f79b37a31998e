/*
 * Turns each device write into an append on the borrowed string; nothing is held back here.
 */
#include "QNFTlib/print/QNTastrdevext.h"

#include <climits>

#include "QNFTlib/strings/QNTastr.h"

int QNTastrdevext::putc(int c) {
  if (target_ == nullptr) return 0;
  target_->appendChar(c);
  return 1;
}

int QNTastrdevext::puts(const char* text) {
  if (target_ != nullptr && text != nullptr) target_->appendText(text, INT_MAX);
  return 0;
}
