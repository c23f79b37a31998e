// The older processes' select loop over socket pairs: slot order, changes of the table
// during a pass, the 65th participant, time-outs and descriptors above 1023.
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/select/QNTselectable.h"
#include "QNFTlib/select/QNTselectableSet.h"

namespace {

using Log = std::vector<std::string>;

// One end of a socket pair; the test writes to the other end to make it readable.
class Pair {
 public:
  // With datagrams each poke is one message and each drain takes one message, so the two must be
  // paired.
  Pair() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_DGRAM, 0, fds_)); }
  ~Pair() {
    close(fds_[0]);
    close(fds_[1]);
  }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;
  int watched() const { return fds_[0]; }
  void poke() { EXPECT_EQ(1, write(fds_[1], "x", 1)); }
  // Until this is called the watched end stays readable, and the next pass would dispatch its
  // participant again.
  void drain() {
    char c;
    EXPECT_EQ(1, read(fds_[0], &c, 1));
  }

 private:
  int fds_[2] = {-1, -1};
};

class Participant : public QNTselectable {
 public:
  Participant(Log& log, std::string name, int fd) : log_(log), name_(std::move(name)), fd_(fd) {}
  int descriptor() override { return fd_; }
  int onReadable() override {
    log_.push_back(name_);
    // The name is logged first, so an action or a stop rule that looks at the log already finds
    // this call in it.
    if (action) action();
    return 0;
  }
  void setFd(int fd) { fd_ = fd; }
  std::function<void()> action;

 private:
  Log& log_;
  std::string name_;
  int fd_;
};

TEST(QNTselectableSet, AddRemoveAndTheSixtyFifth) {
  QNTselectableSet set;
  Log log;
  std::vector<std::unique_ptr<Participant>> all;
  // Descriptor -1 watches nothing, so the test concerns the table alone. Sixty-five objects are
  // one more than its 64 slots.
  for (int i = 0; i < 65; ++i)
    all.push_back(std::make_unique<Participant>(log, std::to_string(i), -1));
  EXPECT_EQ(1, set.add(all[0].get()));
  EXPECT_EQ(0, set.add(all[0].get()));  // already there
  EXPECT_EQ(0, set.indexOf(all[0].get()));
  for (int i = 1; i < 64; ++i) EXPECT_EQ(1, set.add(all[static_cast<size_t>(i)].get())) << i;
  // A refused object leaves no trace: its index is -1 afterwards, and it can be added once a slot
  // is free.
  EXPECT_EQ(0, set.add(all[64].get()));
  EXPECT_EQ(-1, set.indexOf(all[64].get()));
  // Removing leaves a hole at 5 and does not move the later entries up, which is why the next
  // addition lands there.
  EXPECT_EQ(1, set.remove(all[5].get()));
  EXPECT_EQ(0, set.remove(all[5].get()));
  EXPECT_EQ(1, set.add(all[64].get()));
  EXPECT_EQ(5, set.indexOf(all[64].get()));  // the first free slot
  EXPECT_EQ(0, set.add(nullptr));
}

TEST(QNTselectableSet, NothingWatchedReturnsAtOnce) {
  QNTselectableSet set;
  // A time-out of -1 waits without limit, so the set must notice that it has no descriptor to
  // watch and return -1 before it waits.
  EXPECT_EQ(-1, set.waitAndDispatch(-1));  // would block forever otherwise
  Log log;
  Participant idle(log, "idle", -1);
  set.add(&idle);
  EXPECT_EQ(-1, set.waitAndDispatch(-1));
}

TEST(QNTselectableSet, DispatchesReadableObjectsInSlotOrder) {
  QNTselectableSet set;
  Log log;
  Pair a, b, c;
  Participant pb(log, "b", b.watched());
  Participant pa(log, "a", a.watched());
  Participant quiet(log, "quiet", c.watched());
  Participant off(log, "off", -1);
  // The slots become b 0, off 1, a 2 and quiet 3. The participant without a descriptor sits
  // between the two readable ones to show that the pass steps over it.
  set.add(&pb);
  set.add(&off);
  set.add(&pa);
  set.add(&quiet);
  // The sockets are made readable in the opposite order to the slots, so arrival order would give
  // a before b and fail the check.
  a.poke();
  b.poke();
  EXPECT_EQ(2, set.waitAndDispatch(1000000));
  EXPECT_EQ((Log{"b", "a"}), log);
  a.drain();
  b.drain();
  // An object that watches nothing is never dispatched, whatever else is readable.
  Participant alsoOff(log, "alsoOff", -1);
  set.add(&alsoOff);
  c.poke();
  log.clear();
  EXPECT_EQ(1, set.waitAndDispatch(1000000));
  EXPECT_EQ((Log{"quiet"}), log);
}

TEST(QNTselectableSet, RemovalAndAdditionDuringAPass) {
  QNTselectableSet set;
  Log log;
  Pair a, b, c;
  Participant first(log, "first", a.watched());
  Participant second(log, "second", b.watched());
  Participant late(log, "late", c.watched());
  set.add(&first);
  set.add(&second);
  // The first handler removes the second participant and adds one in its slot whose
  // descriptor is readable too: neither runs in this pass.
  first.action = [&] {
    // Slot 1 becomes free here and is taken by the next addition. A pass that looked up slot 1
    // again after this handler would call the newcomer for an event that belonged to the second
    // participant.
    set.remove(&second);
    set.add(&late);
  };
  a.poke();
  b.poke();
  c.poke();
  EXPECT_EQ(1, set.waitAndDispatch(1000000));
  EXPECT_EQ((Log{"first"}), log);
  EXPECT_EQ(1, set.indexOf(&late));
  // The action must go before the next pass, and the first socket must be drained, so that the
  // late participant is the one left to run. The second socket still holds its message, but nobody
  // watches it any more.
  first.action = nullptr;
  a.drain();
  log.clear();
  EXPECT_EQ(1, set.waitAndDispatch(1000000));
  EXPECT_EQ((Log{"late"}), log);
}

TEST(QNTselectableSet, TimeOutAndFailedWait) {
  QNTselectableSet set;
  Log log;
  Pair a;
  Participant p(log, "p", a.watched());
  set.add(&p);
  const auto start = std::chrono::steady_clock::now();
  // The argument is in microseconds: 150000 are the 150 milliseconds checked below. The upper
  // bound of 5 seconds is loose so that a busy machine does not fail the test.
  EXPECT_EQ(0, set.waitAndDispatch(150000));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(0, set.waitAndDispatch(0));
  EXPECT_TRUE(log.empty());
  // A descriptor that is not open fails the wait; nothing is dispatched.
  a.poke();
  Participant closed(log, "closed", 1000);
  // The failure depends on 1000 being closed, so this is checked before the wait.
  ASSERT_EQ(-1, fcntl(1000, F_GETFD));
  set.add(&closed);
  // The first participant has a message waiting at this point, and the failed wait must still win
  // over it.
  EXPECT_EQ(-1, set.waitAndDispatch(0));
  EXPECT_TRUE(log.empty());
}

TEST(QNTselectableSet, WatchesDescriptorsAbove1023) {
  rlimit limit{};
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
  const rlimit saved = limit;
  // The limit must exceed the descriptor number used, 2000. An ordinary process may raise its soft
  // limit up to the hard one, so the test is skipped when the hard limit is lower.
  if (limit.rlim_cur < 2100) {
    if (limit.rlim_max < 2100) GTEST_SKIP() << "the descriptor limit is below 2100";
    limit.rlim_cur = 2100;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &limit));
  }
  Pair a;
  const int high = 2000;
  // The copy refers to the same socket, so a poke of the pair makes the high descriptor readable
  // as well.
  ASSERT_EQ(high, dup2(a.watched(), high));
  QNTselectableSet set;
  Log log;
  Participant p(log, "high", high);
  set.add(&p);
  // A quiet high descriptor must give 0 first; otherwise the 1 after the poke would prove little.
  EXPECT_EQ(0, set.waitAndDispatch(0));
  a.poke();
  EXPECT_EQ(1, set.waitAndDispatch(1000000));
  EXPECT_EQ((Log{"high"}), log);
  // The copy is closed before the old limit comes back, and the pair closes its own two
  // descriptors.
  close(high);
  setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace

namespace {

// A run of the set: counts the time-outs, the failed waits and the passes.
struct RunCount {
  int timeouts = 0;
  int failures = 0;
};

TEST(SelectableSetRun, StopsWhenTheRuleSaysSoAfterAPass) {
  Log log;
  Pair pair;
  Participant reader(log, "reader", pair.watched());
  QNTselectableSet set;
  ASSERT_EQ(1, set.add(&reader));
  RunCount count;
  // The four functions give the wait in microseconds, act on a time-out, say after a pass whether
  // to stop, and say after a failed wait whether to give up. With a wait of 0 on a quiet socket
  // each pass times out, and the third one satisfies the stop rule.
  const QNTselectableSet::RunRule rule{[] { return 0LL; }, [&count] { ++count.timeouts; },
                                       [&count] { return count.timeouts == 3; },
                                       [] { return true; }};
  EXPECT_EQ(0, set.runUntil(rule));
  EXPECT_EQ(3, count.timeouts);
  EXPECT_TRUE(log.empty());
}

TEST(SelectableSetRun, AFailedWaitEndsTheRunOnlyWhenTheLinkIsLost) {
  Log log;
  Participant nothing(log, "nothing", -1);
  QNTselectableSet set;
  // Adding succeeds although there is no descriptor; the failure shows up in the wait.
  ASSERT_EQ(1, set.add(&nothing));
  RunCount count;
  // Nothing is watched, so every wait fails: twice tried again, then given up.
  const QNTselectableSet::RunRule rule{[] { return -1LL; }, [&count] { ++count.timeouts; },
                                       [] { return false; },
                                       [&count] { return ++count.failures == 3; }};
  // The last rule counts its own calls: it answers false for failures 1 and 2, and the run goes
  // on, then true for the third, which ends the run with -1. The time-out function stays uncalled
  // because a failed wait is no time-out.
  EXPECT_EQ(-1, set.runUntil(rule));
  EXPECT_EQ(3, count.failures);
  EXPECT_EQ(0, count.timeouts);
}

TEST(SelectableSetRun, ADispatchedPassIsAskedWhetherToStop) {
  Log log;
  Pair pair;
  Participant reader(log, "reader", pair.watched());
  reader.action = [&pair] { pair.drain(); };
  QNTselectableSet set;
  ASSERT_EQ(1, set.add(&reader));
  pair.poke();
  // The message is already there, so the first pass dispatches without waiting. A run that missed
  // the stop rule would find the drained socket quiet, wait 5 seconds and end in FAIL.
  const QNTselectableSet::RunRule rule{[] { return 5'000'000LL; }, [] { FAIL(); },
                                       [&log] { return !log.empty(); }, [] { return true; }};
  EXPECT_EQ(0, set.runUntil(rule));
  EXPECT_EQ(Log{"reader"}, log);
}

}  // namespace
