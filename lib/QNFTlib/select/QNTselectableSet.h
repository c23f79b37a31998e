// The select loop of the older processes (shell, call engine): a fixed table of at most
// 64 participants, one wait for readability with a time-out in microseconds, and one
// call of the handler of every participant whose descriptor became readable, in slot
// order. A process that needs periodic work does it when the wait times out. Not the
// newer loop (QNTselLoop): no timers, no write or error sets.
//
// The set does not own its participants: the caller keeps them alive while they are in
// the table and removes them before destroying them. Handlers may add and remove
// participants of the same set; one removed by an earlier handler of the same pass is
// skipped, one added during a pass is first watched in the next. The wait uses poll, so
// any descriptor number can be watched. One thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QNTselectable;

class QNTselectableSet {
 public:
  static constexpr int kSlots = 64;

  QNTselectableSet();
  ~QNTselectableSet();
  QNTselectableSet(const QNTselectableSet&) = delete;
  QNTselectableSet& operator=(const QNTselectableSet&) = delete;

  // 1 in the first free slot; 0 when already there or all 64 slots are taken.
  int add(QNTselectable* obj);
  // 1 when found (its slot is freed), else 0.
  int remove(QNTselectable* obj);
  // The slot of obj, -1 when absent.
  int indexOf(QNTselectable* obj) const;
  // One wait (timeoutUs < 0: no limit) and dispatch: the number of participants
  // dispatched, 0 on time-out, -1 when nothing is watched (without waiting) or the wait
  // failed (interrupted, or a descriptor that is not open).
  int waitAndDispatch(long long timeoutUs);

  // What a run does between and after its passes.
  struct RunRule {
    std::function<long long()> nextWaitUs;  // the time-out of the next wait
    std::function<void()> onTimeout;        // a wait that timed out
    std::function<bool()> stopped;          // asked after every pass
    std::function<bool()> lost;             // asked after a failed wait: give up
  };
  // Waits and dispatches until rule.stopped() holds after a pass (0), or a wait failed
  // while rule.lost() holds (-1). A wait that failed otherwise (a caught signal) is
  // tried again.
  [[nodiscard]] int runUntil(const RunRule& rule);

 private:
  struct Slot {
    QNTselectable* object = nullptr;
    int descriptor = -1;  // noted at the last wait; -1 not watched
    int pollIndex = -1;   // its entry in this pass's poll table
  };

  std::unique_ptr<Slot[]> slots_;
};
