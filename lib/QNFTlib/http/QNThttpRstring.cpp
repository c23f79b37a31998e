/*
 * Collects printed text, then sends it from the buffer it was printed into, with freeze() as the
 * switch between the two phases.
 */
#include "QNFTlib/http/QNThttpRstring.h"

// text_ is constructed after the base classes, so its address is handed over in the body.
QNThttpRstring::QNThttpRstring() : QNTprint(nullptr) { setOutput(&text_); }

void QNThttpRstring::freeze() {
  if (frozen_) return;
  frozen_ = true;
  // sendNext_ points into text_, so printing is detached and clearText() refuses from here on.
  sendNext_ = text_.text();
  sendLeft_ = text_.length();
  setOutput(nullptr);
}

void QNThttpRstring::setHeader(int mimeIndex, int statusIndex) {
  freeze();
  QNThttpResponse::setHeader(statusIndex, mimeIndex, sendLeft_, nullptr);
}

bool QNThttpRstring::clearText() {
  if (frozen_) return false;
  text_.clear();
  return true;
}

const uint8_t* QNThttpRstring::bodyNext(int32_t& count) {
  count = sendLeft_;
  return sendLeft_ > 0 ? reinterpret_cast<const uint8_t*>(sendNext_) : nullptr;
}

void QNThttpRstring::bodyConsume(int32_t n) {
  if (n > sendLeft_) n = sendLeft_;
  sendNext_ += n;
  sendLeft_ -= n;
  if (sendLeft_ == 0) sendNext_ = nullptr;
}
