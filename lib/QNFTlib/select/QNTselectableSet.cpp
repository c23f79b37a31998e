/*
 * Waits for descriptors to become readable and calls the handlers of those that did. A pass first
 * asks the objects in the table for their descriptors and builds a poll table from the answers,
 * then waits once, then goes through the slots again. Each slot's pollIndex ties the two walks
 * together, which lets handlers change the table in between. The run loop repeats such passes by
 * the caller's rule.
 */
#include "QNFTlib/select/QNTselectableSet.h"

#include <ctime>
#include <poll.h>

#include "QNFTlib/select/QNTselectable.h"

QNTselectableSet::QNTselectableSet() : slots_(new Slot[kSlots]) {}

QNTselectableSet::~QNTselectableSet() = default;

int QNTselectableSet::indexOf(QNTselectable* obj) const {
  if (obj == nullptr) return -1;
  for (int i = 0; i < kSlots; ++i)
    if (slots_[i].object == obj) return i;
  return -1;
}

int QNTselectableSet::add(QNTselectable* obj) {
  if (obj == nullptr || indexOf(obj) >= 0) return 0;
  for (int i = 0; i < kSlots; ++i) {
    if (slots_[i].object == nullptr) {
      // Not watched until the next pass notes its descriptor.
      slots_[i] = Slot{obj, -1, -1};
      return 1;
    }
  }
  return 0;
}

int QNTselectableSet::remove(QNTselectable* obj) {
  const int i = indexOf(obj);
  if (i < 0) return 0;
  slots_[i] = Slot{};
  return 1;
}

int QNTselectableSet::waitAndDispatch(long long timeoutUs) {
  pollfd table[kSlots];
  nfds_t watched = 0;
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = slots_[i];
    s.pollIndex = -1;
    if (s.object == nullptr) continue;
    s.descriptor = s.object->descriptor();
    if (s.descriptor < 0) continue;
    s.pollIndex = static_cast<int>(watched);
    table[watched++] = pollfd{s.descriptor, POLLIN, 0};
  }
  if (watched == 0) return -1;

  timespec limit{};
  timespec* wait = nullptr;
  if (timeoutUs >= 0) {
    // 2500000 microseconds become 2 s and 500000 x 1000 ns; tv_nsec must stay below one second.
    limit.tv_sec = static_cast<time_t>(timeoutUs / 1000000);
    limit.tv_nsec = static_cast<long>(timeoutUs % 1000000) * 1000;
    wait = &limit;
  }
  const int ready = ppoll(table, watched, wait, nullptr);
  if (ready == 0) return 0;
  if (ready < 0) return -1;
  // A descriptor that is not open fails the whole wait, as select does.
  for (nfds_t k = 0; k < watched; ++k)
    if ((table[k].revents & POLLNVAL) != 0) return -1;

  int dispatched = 0;
  for (int i = 0; i < kSlots; ++i) {
    const Slot& s = slots_[i];
    // The slot is read again here because an earlier handler may have emptied it or put in a new
    // object, whose pollIndex is -1.
    if (s.object == nullptr || s.pollIndex < 0) continue;
    // End of file and errors make a descriptor readable, as for select.
    if ((table[s.pollIndex].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    s.object->onReadable();
    ++dispatched;
  }
  return dispatched;
}

int QNTselectableSet::runUntil(const RunRule& rule) {
  for (;;) {
    const int result = waitAndDispatch(rule.nextWaitUs());
    if (result == 0) rule.onTimeout();
    // Asked before lost(), so a stop during a failed wait still ends with 0.
    if (rule.stopped()) return 0;
    if (result < 0 && rule.lost()) return -1;
  }
}
