// The participant bases' own operations: each acts on the loop the object is
// registered with and does nothing without one.
#include "QNFTlib/select/QNTselErr.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNFTlib/select/QNTselXmt.h"

QNTselXmt::~QNTselXmt() { unregister(); }

void QNTselXmt::unregister() {
  if (loop_) loop_->removeXmt(this);
}

QNTselRcv::~QNTselRcv() { unregister(); }

void QNTselRcv::unregister() {
  if (loop_) loop_->removeRcv(this);
}

int QNTselRcv::setFd(int fd) {
  if (!loop_) return 0;
  loop_->moveRcv(this, fd);
  return 1;
}

QNTselErr::~QNTselErr() { unregister(); }

bool QNTselErr::onError(int64_t) { return false; }

void QNTselErr::unregister() {
  if (loop_) loop_->removeErr(this);
}

QNTselTim::~QNTselTim() { cancel(); }

void QNTselTim::cancel() {
  if (loop_) loop_->removeTim(this);
  loop_ = nullptr;
}

int QNTselTim::setDeadline(int64_t deadline) {
  if (!loop_) return 0;
  return loop_->addTim(this, deadline);
}
