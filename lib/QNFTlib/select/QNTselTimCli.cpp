#include "QNFTlib/select/QNTselTimCli.h"

#include "QNFTlib/select/QNTselTimAgent.h"

int64_t QNTselTimCli::onTimer(int64_t now) {
  deadline_ = 0;
  const int64_t next = agent_->onTimer(this, static_cast<uint64_t>(now));
  // The agent may have armed the timer itself; its result wins.
  deadline_ = next > 0 ? next : (deadline_ > 0 ? deadline_ : 0);
  return deadline_;
}

void QNTselTimCli::arm(int64_t deadline) {
  deadline_ = deadline > 0 ? deadline : 0;
  setDeadline(deadline_);
}
