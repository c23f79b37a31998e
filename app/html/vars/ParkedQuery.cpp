/*
 * Sends on a non-blocking socket and queues what the socket does not take, while the select loop
 * drives the rest. write tries the socket directly just when nothing is queued and otherwise
 * appends, so the byte order holds; onTransmit empties the queue. One timer serves two phases: the
 * wait for an answer and, after finishAndClose, the delivery of the last bytes. The end is
 * reported through the keeper, which deletes the object.
 */
#include "html/vars/ParkedQuery.h"

#include "QNFTlib/select/QNTselFDSET.h"

ParkedQuery::ParkedQuery(const Keeper& keeper, QNTselFDSET* loop)
    : keeper_(keeper), selectLoop_(loop) {}

ParkedQuery::~ParkedQuery() { (void)close(); }

void ParkedQuery::start() {
  setBlocking(false);
  if (selectLoop_ != nullptr)
    (void)selectLoop_->addTim(this, selectLoop_->now() + kAnswerTimeoutUs);
}

int ParkedQuery::write(const char* data, size_t length) {
  if (!isOpen()) return -1;
  size_t taken = 0;
  if (pending_.size() == sentOfPending_) {
    pending_.clear();
    sentOfPending_ = 0;
    while (taken < length) {
      const int n = send(data + taken, static_cast<int>(length - taken), 0);
      if (n < 0) return -1;
      if (n == 0) break;
      taken += static_cast<size_t>(n);
    }
  }
  const size_t rest = length - taken;
  if (rest == 0) return static_cast<int>(taken);
  if (selectLoop_ == nullptr || pending_.size() - sentOfPending_ + rest > kMaxPending) return -1;
  pending_.append(data + taken, rest);
  watchWritable();
  return static_cast<int>(taken);
}

bool ParkedQuery::finishAndClose() {
  finishing_ = true;
  if (pending_.size() == sentOfPending_ || selectLoop_ == nullptr) {
    (void)close();
    return true;
  }
  (void)selectLoop_->addTim(this, selectLoop_->now() + kLingerUs);
  return false;
}

bool ParkedQuery::flush() {
  while (sentOfPending_ < pending_.size()) {
    const int n = send(pending_.data() + sentOfPending_,
                       static_cast<int>(pending_.size() - sentOfPending_), 0);
    if (n < 0) return false;
    // The socket takes no more for now; sentOfPending_ marks where the next onTransmit goes on.
    if (n == 0) return true;
    sentOfPending_ += static_cast<size_t>(n);
  }
  pending_.clear();
  sentOfPending_ = 0;
  return true;
}

void ParkedQuery::watchWritable() {
  if (selectLoop_ != nullptr && QNTselXmt::loop() == nullptr)
    (void)selectLoop_->addXmt(this, descriptor());
}

bool ParkedQuery::onTransmit(int64_t) {
  if (!flush()) {
    keeper_.done(this);  // deletes this
    return false;
  }
  if (!pending_.empty()) return true;
  if (finishing_) {
    keeper_.done(this);  // deletes this
    return false;
  }
  return false;
}

int64_t ParkedQuery::onTimer(int64_t) {
  if (finishing_) {
    keeper_.done(this);  // deletes this
  } else {
    // This can delete the object too, as HVmanager ends the connection at once when nothing is
    // unsent.
    keeper_.timedOut(this);
  }
  return 0;
}
