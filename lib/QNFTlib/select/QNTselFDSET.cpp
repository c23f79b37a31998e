/*
 * Keeps one table per kind of participant and runs both halves of a select step on them. prepare()
 * compacts the tables, fills the descriptor sets and finds the earliest deadline; after the wait,
 * dispatch() calls transmitters, receivers, error watchers and then due timers, all with one clock
 * reading. An entry's object and that object's loop_ point at each other and are set and cleared
 * together, so either side can be destroyed first.
 */
#include "QNFTlib/select/QNTselFDSET.h"

#include <utility>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselErr.h"
#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNFTlib/select/QNTselXmt.h"

QNTselFDSET::QNTselFDSET() : QNTselFDSET(Clock(&QNFtickUs)) {}

QNTselFDSET::QNTselFDSET(Clock clock) : clock_(std::move(clock)) {}

QNTselFDSET::~QNTselFDSET() {
  detachAll(transmitters_);
  detachAll(receivers_);
  detachAll(watchers_);
  detachAll(timers_);
}

// Every participant still listed forgets the loop, so none keeps pointing at it.
template <class Entry>
void QNTselFDSET::detachAll(QNTvector2<Entry>& table) {
  for (int i = 0; i < table.count(); ++i) {
    if (auto* object = table.at(i)->object) object->loop_ = nullptr;
  }
}

template <class Entry, class P>
int QNTselFDSET::indexOf(const QNTvector2<Entry>& table, const P* object) {
  for (int i = 0; i < table.count(); ++i) {
    if (table.at(i)->object == object) return i;
  }
  return -1;
}

template <class P>
int QNTselFDSET::addFd(QNTvector2<CliFd<P>>& table, P* object, int fd) {
  // The range is checked before the lookup, so a refused descriptor leaves an existing entry as it
  // was: a receiver on 7 that asks for 1024 stays on 7.
  if (fd < 0 || fd >= kFdLimit) return 0;
  const int index = indexOf(table, object);
  if (index >= 0) {
    table.at(index)->fd = fd;
    return 1;
  }
  // Entries cleared since the last prepare() still count towards the limit.
  if (table.count() >= kMaxEntries) return 0;
  table.add(CliFd<P>{object, fd});
  object->loop_ = this;
  return 1;
}

template <class P>
void QNTselFDSET::removeFd(QNTvector2<CliFd<P>>& table, P* object) {
  const int index = indexOf(table, object);
  if (index < 0) return;
  table.at(index)->object = nullptr;
  object->loop_ = nullptr;
}

int QNTselFDSET::addXmt(QNTselXmt* transmitter, int fd) {
  return addFd(transmitters_, transmitter, fd);
}
int QNTselFDSET::addRcv(QNTselRcv* receiver, int fd) { return addFd(receivers_, receiver, fd); }
int QNTselFDSET::addErr(QNTselErr* watcher, int fd) { return addFd(watchers_, watcher, fd); }
void QNTselFDSET::removeXmt(QNTselXmt* transmitter) { removeFd(transmitters_, transmitter); }
void QNTselFDSET::removeRcv(QNTselRcv* receiver) { removeFd(receivers_, receiver); }
void QNTselFDSET::removeErr(QNTselErr* watcher) { removeFd(watchers_, watcher); }

void QNTselFDSET::moveRcv(QNTselRcv* receiver, int fd) {
  if (receivers_.count() < kMaxEntries || indexOf(receivers_, receiver) >= 0) addRcv(receiver, fd);
}

int QNTselFDSET::addTim(QNTselTim* timer, int64_t deadline) {
  timer->active_ = deadline > 0;
  const int index = indexOf(timers_, timer);
  if (index >= 0) {
    timers_.at(index)->deadline = deadline;
  } else {
    timers_.add(CliTim{timer, deadline});
    timer->loop_ = this;
  }
  return 1;
}

void QNTselFDSET::removeTim(QNTselTim* timer) {
  const int index = indexOf(timers_, timer);
  if (index < 0) return;
  timers_.at(index)->object = nullptr;
  timer->loop_ = nullptr;
  timer->active_ = false;
}

bool QNTselFDSET::hasClients() const {
  return transmitters_.count() > 0 || receivers_.count() > 0 || watchers_.count() > 0 ||
         timers_.count() > 0;
}

template <class P>
void QNTselFDSET::fillSet(QNTvector2<CliFd<P>>& table, fd_set& set, int& highest) {
  FD_ZERO(&set);
  for (int i = 0; i < table.count();) {
    const CliFd<P>& entry = *table.at(i);
    if (!entry.object) {
      // i stays put after a removal, since another entry may now stand at this position.
      table.remove(i);
      continue;
    }
    FD_SET(entry.fd, &set);
    if (entry.fd > highest) highest = entry.fd;
    ++i;
  }
}

int64_t QNTselFDSET::earliestDeadline() {
  int64_t earliest = -1;
  for (int i = 0; i < timers_.count();) {
    const CliTim& entry = *timers_.at(i);
    if (!entry.object) {
      timers_.remove(i);
      continue;
    }
    if (entry.deadline > 0 && (earliest < 0 || entry.deadline < earliest))
      earliest = entry.deadline;
    ++i;
  }
  return earliest;
}

int QNTselFDSET::prepare(fd_set& writeSet, fd_set& readSet, fd_set& errorSet, int64_t& earliest) {
  // Starting from -1 makes the result 0 when no descriptor is watched; descriptors 4 and 9 give
  // 10, the bound that select expects.
  int highest = -1;
  fillSet(transmitters_, writeSet, highest);
  fillSet(receivers_, readSet, highest);
  fillSet(watchers_, errorSet, highest);
  earliest = earliestDeadline();
  return highest + 1;
}

// Handlers may add, change and remove entries; the table is therefore re-read by
// position after every call, and only the entry of a handler that returned false is
// erased here.
template <class P>
void QNTselFDSET::dispatchFd(QNTvector2<CliFd<P>>& table, const fd_set& set, int64_t t,
                             bool (P::*handler)(int64_t)) {
  // count() is read anew on each pass, so entries added by a handler are visited too, against the
  // set of the finished wait.
  for (int i = 0; i < table.count();) {
    P* object = table.at(i)->object;
    if (!object || !FD_ISSET(table.at(i)->fd, &set)) {
      ++i;
      continue;
    }
    if ((object->*handler)(t)) {
      ++i;
      continue;
    }
    // The handler may have unregistered or deleted its object, so the pointer taken before the
    // call must not be used here; the table entry holds null in that case.
    if (i < table.count()) {
      if (P* still = table.at(i)->object) still->loop_ = nullptr;
      table.remove(i);
    }
  }
}

void QNTselFDSET::dispatchTimers(int64_t t) {
  for (int i = 0; i < timers_.count(); ++i) {
    CliTim* entry = timers_.at(i);
    if (entry->deadline <= 0 || entry->deadline > t || !entry->object) continue;
    // Disarming before the call lets a deadline that the handler sets itself survive. If it calls
    // setDeadline(800) and returns 0, 800 stands; if it returns 900, 900 wins.
    entry->object->active_ = false;
    entry->deadline = 0;
    const int64_t next = entry->object->onTimer(t);
    entry = timers_.at(i);
    // A null object means that the timer was cancelled or deleted in its own handler, and the
    // result is dropped.
    if (next > 0 && entry->object) {
      entry->object->active_ = true;
      entry->deadline = next;
    }
  }
}

void QNTselFDSET::dispatch(const fd_set& writeSet, const fd_set& readSet, const fd_set& errorSet,
                           int ready) {
  const int64_t t = now();
  // After a failed wait the sets hold nothing usable, so only the timers run.
  if (ready > 0) {
    dispatchFd(transmitters_, writeSet, t, &QNTselXmt::onTransmit);
    dispatchFd(receivers_, readSet, t, &QNTselRcv::onReceive);
    dispatchFd(watchers_, errorSet, t, &QNTselErr::onError);
  }
  dispatchTimers(t);
}
