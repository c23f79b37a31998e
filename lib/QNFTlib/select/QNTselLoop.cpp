/*
 * Turns the registry's earliest deadline into a pselect() time-out, waits, and hands the resulting
 * sets back for dispatch.
 */
#include "QNFTlib/select/QNTselLoop.h"

#include <cerrno>
#include <ctime>
#include <sys/select.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselFDSET.h"

int QNTselLoop::step(int64_t now) {
  fd_set writeSet;
  fd_set readSet;
  fd_set errorSet;
  int64_t earliest = -1;
  const int nfds = loop_->prepare(writeSet, readSet, errorSet, earliest);
  timespec timeout{};
  timespec* wait = nullptr;
  if (earliest >= 0) {
    // An overdue deadline gives a zero wait, as pselect() refuses a negative one; 2,500,000 left
    // becomes 2 s and 500,000,000 ns.
    const int64_t left = earliest > now ? earliest - now : 0;
    timeout.tv_sec = static_cast<time_t>(left / 1000000);
    timeout.tv_nsec = static_cast<long>(left % 1000000 * 1000);
    wait = &timeout;
  }
  const int ready = pselect(nfds, &readSet, &writeSet, &errorSet, wait, nullptr);
  // Handlers may change errno, so the wait's cause is kept aside.
  const int cause = errno;
  loop_->dispatch(writeSet, readSet, errorSet, ready);
  if (ready >= 0) return 0;
  errno = cause;
  return -1;
}

int QNTselLoop::runUntil(const std::function<bool()>& stopped) {
  for (;;) {
    const int result = step(QNFtickUs());
    if (result < 0 && errno != EINTR) return -1;
    if (stopped()) return 0;
  }
}
