/*
 * Collects the entries of one wait in a fixed table and turns them into three descriptor sets and
 * a single time-out, the shortest one asked for. After select() the holders of ready entries are
 * called, or on a time-out just the holder with that shortest time. The table is then emptied, so
 * holders must add their entries again before the next wait.
 */
#include "QNFTlib/select/QNTselectSet.h"

#include <sys/time.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselectHolder.h"

namespace {
constexpr uint64_t kUsPerSecond = 1'000'000;
}  // namespace

QNTselectSet::QNTselectSet(Clock clock)
    : table_(std::make_unique<Entry[]>(kMaxEntries)), clock_(clock != nullptr ? clock : QNFtickUs) {
  FD_ZERO(&read_);
  FD_ZERO(&write_);
  FD_ZERO(&exceptional_);
}

QNTselectSet::~QNTselectSet() = default;

uint64_t QNTselectSet::timeoutFor(int64_t nowUs, int64_t deadlineUs) {
  // With now at 1000, a deadline of 1500 gives 500, one of 900 gives 0, and one of 0 gives
  // kNoTimeout.
  if (nowUs <= 0 || deadlineUs <= 0) return kNoTimeout;
  if (deadlineUs <= nowUs) return 0;
  return static_cast<uint64_t>(deadlineUs - nowUs);
}

bool QNTselectSet::append(const Entry& entry) {
  // Negative descriptors pass, since addTimer() uses -1 for an entry that only carries a time-out.
  if (count_ >= kMaxEntries || entry.descriptor > kMaxDescriptor) return false;
  table_[count_++] = entry;
  return true;
}

bool QNTselectSet::add(int descriptor, QNTselectHolder* holder, uint32_t flags, uint32_t userWord) {
  return append({holder, descriptor, flags, kNoTimeout, userWord});
}

bool QNTselectSet::addWithDeadline(int descriptor, QNTselectHolder* holder, uint32_t flags,
                                   int64_t nowUs, int64_t deadlineUs, uint32_t userWord) {
  return append({holder, descriptor, flags, timeoutFor(nowUs, deadlineUs), userWord});
}

bool QNTselectSet::addTimer(QNTselectHolder* holder, int64_t nowUs, int64_t deadlineUs,
                            uint32_t userWord) {
  return append({holder, -1, 0, timeoutFor(nowUs, deadlineUs), userWord});
}

int QNTselectSet::waitAndDispatch() {
  // select() overwrites the sets with its results, so they are rebuilt for each wait.
  FD_ZERO(&read_);
  FD_ZERO(&write_);
  FD_ZERO(&exceptional_);
  int highest = -1;
  const Entry* timed = nullptr;
  for (int i = 0; i < count_; ++i) {
    const Entry& e = table_[i];
    if (e.descriptor >= 0) {
      if ((e.flags & kRead) != 0) FD_SET(e.descriptor, &read_);
      if ((e.flags & kWrite) != 0) FD_SET(e.descriptor, &write_);
      if ((e.flags & kExceptional) != 0) FD_SET(e.descriptor, &exceptional_);
      // A descriptor without flags is in no set and need not widen the range.
      if ((e.flags & (kRead | kWrite | kExceptional)) != 0 && e.descriptor > highest)
        highest = e.descriptor;
    }
    // An equal time-out keeps the earlier entry.
    if (e.timeoutUs != kNoTimeout && (timed == nullptr || e.timeoutUs < timed->timeoutUs))
      timed = &e;
  }
  timeval limit{};
  timeval* wait = nullptr;
  lastTimeoutUs_ = kNoTimeout;
  if (timed != nullptr) {
    timedHolder_ = timed->holder;
    timedUserWord_ = timed->userWord;
    lastTimeoutUs_ = timed->timeoutUs;
    limit.tv_sec = static_cast<time_t>(timed->timeoutUs / kUsPerSecond);
    limit.tv_usec = static_cast<suseconds_t>(timed->timeoutUs % kUsPerSecond);
    wait = &limit;
  }
  const int ready = ::select(highest + 1, &read_, &write_, &exceptional_, wait);
  const int64_t now = clock_();
  int dispatched = 0;
  // One holder is told even if several share the deadline; another that adds its passed deadline
  // again gets a zero time-out in the next wait.
  if (ready == 0 && timed != nullptr) {
    timedHolder_->onSelect(QNTselectHolder::kTimeout, timedUserWord_, now);
  } else if (ready > 0) {
    dispatched = dispatchReady(now);
  }
  // The table is cleared only after the calls, because dispatchReady() still reads it; this also
  // drops what a holder adds while handling a time-out.
  count_ = 0;
  timedHolder_ = nullptr;
  return dispatched;
}

int QNTselectSet::dispatchReady(int64_t now) {
  int calls = 0;
  // Only the entries of this wait: whatever a holder adds meanwhile is dropped with them.
  const int waited = count_;
  for (int i = 0; i < waited; ++i) {
    const Entry e = table_[i];
    // Pure timers have no bit to test, and FD_ISSET with -1 would read outside the set.
    if (e.descriptor < 0) continue;
    if (FD_ISSET(e.descriptor, &read_)) {
      e.holder->onSelect(QNTselectHolder::kReadable, e.userWord, now);
      ++calls;
    }
    // One entry can get up to three calls, in the order readable, writable, exceptional, and each
    // one counts.
    if (FD_ISSET(e.descriptor, &write_)) {
      e.holder->onSelect(QNTselectHolder::kWritable, e.userWord, now);
      ++calls;
    }
    if (FD_ISSET(e.descriptor, &exceptional_)) {
      e.holder->onSelect(QNTselectHolder::kExceptional, e.userWord, now);
      ++calls;
    }
  }
  return calls;
}
