// The select set of the log collector: the entries of one wait, added anew by the
// holders (QNTselectHolder) before every wait, one select() call, and one call per event
// to the holder that asked for it. Nothing is kept from one wait to the next, so a
// holder changes what it waits for simply by adding other entries. Not the loop of the
// other processes (QNTselFDSET, QNTselectableSet): no registration, no timers of its own.
//
// At most 64 entries per wait; descriptors 0 to 1023 (select's sets), an entry with a
// higher descriptor is refused like the 65th. One thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <sys/select.h>

class QNTselectHolder;

class QNTselectSet {
 public:
  static constexpr int kMaxEntries = 64;
  static constexpr int kMaxDescriptor = FD_SETSIZE - 1;
  // Entry flags.
  static constexpr uint32_t kRead = 1;
  static constexpr uint32_t kWrite = 2;
  static constexpr uint32_t kExceptional = 4;
  static constexpr uint64_t kNoTimeout = ~uint64_t{0};

  using Clock = int64_t (*)();

  // clock: what the set reads after each wait (QNFtickUs when null).
  explicit QNTselectSet(Clock clock = nullptr);
  ~QNTselectSet();
  QNTselectSet(const QNTselectSet&) = delete;
  QNTselectSet& operator=(const QNTselectSet&) = delete;

  // Each gives true when the entry was taken; false when the table is full or the
  // descriptor is above kMaxDescriptor. A negative descriptor watches nothing.
  bool add(int descriptor, QNTselectHolder* holder, uint32_t flags, uint32_t userWord = 0);
  // The time-out is deadline - now (microseconds); 0 when the deadline has passed; none
  // when either value is 0 or negative.
  bool addWithDeadline(int descriptor, QNTselectHolder* holder, uint32_t flags, int64_t nowUs,
                       int64_t deadlineUs, uint32_t userWord = 0);
  bool addTimer(QNTselectHolder* holder, int64_t nowUs, int64_t deadlineUs, uint32_t userWord = 0);

  // Waits once and dispatches: the number of events dispatched; 0 after a time-out (its
  // one event 8 is not counted) or a failed wait. The table is empty afterwards.
  int waitAndDispatch();

  int entries() const { return count_; }
  // The time-out the last wait used, kNoTimeout when it had none.
  uint64_t lastTimeoutUs() const { return lastTimeoutUs_; }

  static uint64_t timeoutFor(int64_t nowUs, int64_t deadlineUs);

 private:
  struct Entry {
    QNTselectHolder* holder;
    int descriptor;
    uint32_t flags;
    uint64_t timeoutUs;
    uint32_t userWord;
  };

  bool append(const Entry& entry);
  int dispatchReady(int64_t now);

  fd_set read_;
  fd_set write_;
  fd_set exceptional_;
  std::unique_ptr<Entry[]> table_;
  int count_ = 0;
  QNTselectHolder* timedHolder_ = nullptr;
  uint32_t timedUserWord_ = 0;
  uint64_t lastTimeoutUs_ = kNoTimeout;
  Clock clock_;
};
