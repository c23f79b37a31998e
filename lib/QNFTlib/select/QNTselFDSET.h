// The registry of one select loop: transmitters, receivers and error watchers by
// descriptor, and timers by absolute deadline, with the preparation of the descriptor
// sets and the dispatch of the ready handlers (QNTselLoop performs the wait between the
// two). Not thread-safe: a loop and its participants belong to the thread that steps it.
//
// Removal inside handlers only clears an entry; the next prepare() compacts the
// tables, so entries never move while handlers run. Descriptors must fit the fixed
// 1024-bit sets: a descriptor of 1024 or more is refused like a full table.
#pragma once

#include <cstdint>
#include <functional>
#include <sys/select.h>

#include "QNFTlib/containers/QNTvector2.h"

class QNTselXmt;
class QNTselRcv;
class QNTselErr;
class QNTselTim;

class QNTselFDSET {
 public:
  template <class P>
  struct CliFd {
    P* object;  // null once removed
    int32_t fd;
  };
  using CliXmt = CliFd<QNTselXmt>;
  using CliRcv = CliFd<QNTselRcv>;
  using CliErr = CliFd<QNTselErr>;
  struct CliTim {
    QNTselTim* object;  // null once removed
    int64_t deadline;   // 0 or less: not armed
  };
  // The clock handed to the handlers and used for "now" deadlines: QNFtickUs unless a
  // test injects another.
  using Clock = std::function<int64_t()>;

  static constexpr int kMaxEntries = 1024;
  static constexpr int kFdLimit = 1024;
  static_assert(FD_SETSIZE == kFdLimit, "the sets hold descriptors 0..1023");

  QNTselFDSET();
  explicit QNTselFDSET(Clock clock);
  ~QNTselFDSET();
  QNTselFDSET(const QNTselFDSET&) = delete;
  QNTselFDSET& operator=(const QNTselFDSET&) = delete;

  // 1 registered (or an existing entry moved to fd); 0 for a descriptor outside
  // 0..1023 or a full table.
  int addXmt(QNTselXmt* transmitter, int fd);
  int addRcv(QNTselRcv* receiver, int fd);
  int addErr(QNTselErr* watcher, int fd);
  // Always 1; a deadline of 0 or less registers the timer idle.
  int addTim(QNTselTim* timer, int64_t deadline);

  void removeXmt(QNTselXmt* transmitter);
  void removeRcv(QNTselRcv* receiver);
  void removeErr(QNTselErr* watcher);
  void removeTim(QNTselTim* timer);

  bool hasClients() const;
  // Fills the three sets and the earliest armed deadline (-1 when none); returns the
  // highest descriptor + 1, 0 when none is watched.
  int prepare(fd_set& writeSet, fd_set& readSet, fd_set& errorSet, int64_t& earliest);
  // Calls the handlers of the ready descriptors (when ready > 0) and of the due timers.
  void dispatch(const fd_set& writeSet, const fd_set& readSet, const fd_set& errorSet, int ready);

  int64_t now() const { return clock_(); }

  // QNTselRcv::setFd on this loop: an existing entry takes fd, a missing one is
  // appended while there is room.
  void moveRcv(QNTselRcv* receiver, int fd);

 private:
  template <class Entry>
  static void detachAll(QNTvector2<Entry>& table);
  template <class Entry, class P>
  static int indexOf(const QNTvector2<Entry>& table, const P* object);
  template <class P>
  int addFd(QNTvector2<CliFd<P>>& table, P* object, int fd);
  template <class P>
  void removeFd(QNTvector2<CliFd<P>>& table, P* object);
  template <class P>
  static void fillSet(QNTvector2<CliFd<P>>& table, fd_set& set, int& highest);
  template <class P>
  static void dispatchFd(QNTvector2<CliFd<P>>& table, const fd_set& set, int64_t t,
                         bool (P::*handler)(int64_t));
  int64_t earliestDeadline();
  void dispatchTimers(int64_t t);

  QNTvector2<CliXmt> transmitters_;
  QNTvector2<CliRcv> receivers_;
  QNTvector2<CliErr> watchers_;
  QNTvector2<CliTim> timers_;
  Clock clock_;
};
