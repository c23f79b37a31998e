/*
 * Steps a select loop by hand and checks which participants it calls, in what order, and when
 * their entries disappear. The fixture's loop takes its time from a plain variable, so tests move
 * time by assigning to it, and the participants write their names into a shared log that is then
 * compared. Most tests register participants, set the clock, call stepNow() and read the log. A
 * removed entry stays in the table until the next prepare(), which is why some tests compact
 * before they look at the table. The waiting and signal tests use a loop with its own clock
 * instead.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/select/QNTselErr.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNFTlib/select/QNTselWDtimer.h"
#include "QNFTlib/select/QNTselXmt.h"

namespace {

using Log = std::vector<std::string>;

// Participants that note each call in a shared log and answer what the test says.
struct Rcv : QNTselRcv {
  Rcv(Log& log, std::string name) : log(log), name(std::move(name)) {}
  // The name and time are noted before the action runs, because an action may delete this object.
  // Returning false asks the loop to remove the receiver; an action's answer takes the place of
  // keep.
  bool onReceive(int64_t now) override {
    log.push_back(name);
    seenAt = now;
    return action ? action() : keep;
  }
  Log& log;
  std::string name;
  bool keep = true;
  int64_t seenAt = 0;
  std::function<bool()> action;
};

struct Xmt : QNTselXmt {
  Xmt(Log& log, std::string name) : log(log), name(std::move(name)) {}
  bool onTransmit(int64_t) override {
    log.push_back(name);
    return true;
  }
  Log& log;
  std::string name;
};

struct Err : QNTselErr {
  Err(Log& log, std::string name) : log(log), name(std::move(name)) {}
  bool onError(int64_t) override {
    log.push_back(name);
    return true;
  }
  Log& log;
  std::string name;
};

struct Tim : QNTselTim {
  Tim(Log& log, std::string name) : log(log), name(std::move(name)) {}
  // The result is the next deadline, and 0 sets none. As in Rcv, the notes come before the action,
  // which may delete the timer.
  int64_t onTimer(int64_t now) override {
    log.push_back(name);
    firedAt.push_back(now);
    return action ? action(now) : 0;
  }
  Log& log;
  std::string name;
  std::vector<int64_t> firedAt;
  std::function<int64_t(int64_t)> action;
};

// Leaves no trace in the log, so it can force a step without disturbing the comparison.
struct Silent : QNTselTim {
  int64_t onTimer(int64_t) override { return 0; }
};

class Pair {
 public:
  Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~Pair() {
    close(fd[0]);
    close(fd[1]);
  }
  // Makes fd[0] readable.
  void feed() { ASSERT_EQ(write(fd[1], "x", 1), 1); }
  int fd[2];
};

class SelectLoop : public ::testing::Test {
 protected:
  int64_t clock = 1000000;
  // The clock is read anew at each call, so an assignment to it takes effect at once.
  QNTselFDSET loop{[this] { return clock; }};
  QNTselLoop driver{loop};
  Log log;

  // One step that does not wait: a silent timer is due and the caller's time already
  // lies at any deadline, so the wait's time-out is zero.
  void stepNow() {
    // Deadline 1 is the smallest that counts as armed, since 0 and negative ones do not. The guard
    // dies with this call and must not leave a client behind in the loop.
    Silent guard;
    loop.addTim(&guard, 1);
    ASSERT_EQ(driver.step(INT64_MAX / 2), 0);
  }
  // Erases the entries that removals left behind.
  void compact() {
    // Only the erasing matters here; the sets and the deadline are thrown away.
    fd_set w, r, e;
    int64_t earliest;
    loop.prepare(w, r, e, earliest);
  }
};

TEST_F(SelectLoop, HandlersRunInTableOrderAndGetTheDispatchClock) {
  Pair p;
  p.feed();
  Rcv first(log, "rcv1"), second(log, "rcv2");
  Xmt writer(log, "xmt");
  ASSERT_EQ(loop.addRcv(&first, p.fd[0]), 1);
  ASSERT_EQ(loop.addRcv(&second, p.fd[0]), 1);
  // The writer is added last but logged first: transmitters run before receivers, and the order of
  // adding counts only within a kind. An idle socket has room to send, so fd[1] is writable.
  ASSERT_EQ(loop.addXmt(&writer, p.fd[1]), 1);
  // Differs from the time that stepNow() passes in, so seenAt shows that handlers get the loop's
  // own clock.
  clock = 4242;
  stepNow();
  EXPECT_EQ(log, (Log{"xmt", "rcv1", "rcv2"}));
  EXPECT_EQ(first.seenAt, 4242);
}

TEST_F(SelectLoop, ErrorWatcherSeesUrgentDataAfterReceivers) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // The address was bound with port 0, so the system chose the port, and it has to be read back
  // before connecting.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int server = accept(listener, nullptr, nullptr);
  ASSERT_GE(server, 0);
  ASSERT_EQ(send(client, "n", 1, 0), 1);
  // The normal byte makes the socket readable, and the urgent one raises the exceptional condition
  // that select reports in its third set.
  ASSERT_EQ(send(client, "u", 1, MSG_OOB), 1);

  Err watcher(log, "err");
  Rcv reader(log, "rcv");
  ASSERT_EQ(loop.addErr(&watcher, server), 1);
  ASSERT_EQ(loop.addRcv(&reader, server), 1);
  stepNow();
  EXPECT_EQ(log, (Log{"rcv", "err"}));
  close(server);
  close(client);
  close(listener);
}

TEST_F(SelectLoop, QuietDescriptorIsNotCalled) {
  Pair p;
  Rcv reader(log, "rcv");
  loop.addRcv(&reader, p.fd[0]);
  stepNow();
  EXPECT_TRUE(log.empty());
}

TEST_F(SelectLoop, ReceiverReturningFalseIsRemoved) {
  Pair p;
  p.feed();
  Rcv reader(log, "rcv");
  reader.keep = false;
  loop.addRcv(&reader, p.fd[0]);
  stepNow();
  // The byte is never read, so the descriptor is still readable and a receiver left in the table
  // would be logged again.
  stepNow();
  EXPECT_EQ(log, Log{"rcv"});
  EXPECT_EQ(reader.loop(), nullptr);
  compact();
  EXPECT_FALSE(loop.hasClients());
}

TEST_F(SelectLoop, ReceiverThatDeletesItselfLetsTheNextOneRun) {
  Pair p;
  p.feed();
  auto* doomed = new Rcv(log, "doomed");
  Rcv next(log, "next");
  // Deletes the receiver in the middle of the pass. The loop must not touch it afterwards and must
  // still reach the next entry.
  doomed->action = [doomed] {
    delete doomed;
    return false;
  };
  loop.addRcv(doomed, p.fd[0]);
  loop.addRcv(&next, p.fd[0]);
  stepNow();
  stepNow();
  EXPECT_EQ(log, (Log{"doomed", "next", "next"}));
}

TEST_F(SelectLoop, ReceiverRemovedByAnotherHandlerIsSkipped) {
  Pair p;
  p.feed();
  Rcv victim(log, "victim");
  Rcv killer(log, "killer");
  // The victim's descriptor was already reported readable in this step, so its entry has to be
  // checked again just before the call.
  killer.action = [&victim] {
    victim.unregister();
    return true;
  };
  loop.addRcv(&killer, p.fd[0]);
  loop.addRcv(&victim, p.fd[0]);
  stepNow();
  EXPECT_EQ(log, Log{"killer"});
  EXPECT_EQ(victim.loop(), nullptr);
}

TEST_F(SelectLoop, ReceiverAddedByAHandlerRunsInTheSameStep) {
  Pair p;
  p.feed();
  Rcv late(log, "late");
  Rcv adder(log, "adder");
  // The new entry lands behind the running one, and its descriptor is already in the result of the
  // wait, so the same pass reaches it.
  adder.action = [&] {
    loop.addRcv(&late, p.fd[0]);
    return true;
  };
  loop.addRcv(&adder, p.fd[0]);
  stepNow();
  EXPECT_EQ(log, (Log{"adder", "late"}));
}

TEST_F(SelectLoop, DescriptorsOutsideTheSetsAreRefused) {
  Rcv reader(log, "rcv");
  EXPECT_EQ(loop.addRcv(&reader, -1), 0);
  EXPECT_EQ(loop.addRcv(&reader, 1024), 0);
  EXPECT_EQ(reader.loop(), nullptr);
  // 1023 is the highest number an fd_set of 1024 holds. It need not be open, since adding does not
  // test it.
  EXPECT_EQ(loop.addRcv(&reader, 1023), 1);
  EXPECT_EQ(loop.addRcv(&reader, 5000), 0);  // the entry keeps 1023
  // The answer 1 only says that the receiver is registered. The unusable number is ignored, as the
  // prepared set still holding 1023 shows.
  EXPECT_EQ(reader.setFd(4096), 1);
  fd_set w, r, e;
  int64_t earliest;
  EXPECT_EQ(loop.prepare(w, r, e, earliest), 1024);
  EXPECT_TRUE(FD_ISSET(1023, &r));
}

TEST_F(SelectLoop, TableHoldsAtMost1024EntriesUntilCompacted) {
  std::vector<std::unique_ptr<Rcv>> receivers;
  for (int i = 0; i < 1025; ++i) receivers.push_back(std::make_unique<Rcv>(log, "r"));
  // Only the descriptors 0 to 2 are used, so it is the number of entries that hits the limit.
  // prepare() later returns 3, the highest descriptor plus one.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(loop.addRcv(receivers[i].get(), i % 3), 1);
  Rcv& extra = *receivers[1024];
  EXPECT_EQ(loop.addRcv(&extra, 0), 0);
  // Frees no room yet: the entry keeps its place until prepare() erases it.
  receivers[7]->unregister();
  EXPECT_EQ(loop.addRcv(&extra, 0), 0);
  EXPECT_EQ(extra.setFd(0), 0);
  fd_set w, r, e;
  int64_t earliest;
  EXPECT_EQ(loop.prepare(w, r, e, earliest), 3);
  EXPECT_EQ(loop.addRcv(&extra, 0), 1);
}

TEST_F(SelectLoop, FailedWaitSkipsDescriptorsButRunsDueTimers) {
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  // With both ends closed, the wait fails on a bad descriptor. The sets then mean nothing, so no
  // receiver may run, but timers depend on the clock alone.
  close(fd[0]);
  close(fd[1]);
  Rcv reader(log, "rcv");
  Tim timer(log, "tim");
  loop.addRcv(&reader, fd[0]);
  loop.addTim(&timer, clock);
  EXPECT_EQ(driver.step(clock), -1);
  EXPECT_EQ(log, Log{"tim"});
}

TEST_F(SelectLoop, DestroyingTheLoopDetachesParticipants) {
  Rcv reader(log, "rcv");
  Tim timer(log, "tim");
  {
    QNTselFDSET other;
    other.addRcv(&reader, 0);
    other.addTim(&timer, 5);
    EXPECT_EQ(reader.loop(), &other);
  }
  EXPECT_EQ(reader.loop(), nullptr);
  EXPECT_EQ(timer.loop(), nullptr);
  // The timer keeps its deadline of 5 although it no longer belongs to a loop.
  EXPECT_TRUE(timer.isActive());
}

class SelectTimers : public SelectLoop {};

TEST_F(SelectTimers, FiresAtTheFirstStepWhoseClockReachesTheDeadline) {
  Tim timer(log, "tim");
  loop.addTim(&timer, 2000000);
  clock = 1999999;
  stepNow();
  EXPECT_TRUE(log.empty());
  clock = 2000000;
  stepNow();
  EXPECT_EQ(timer.firedAt, std::vector<int64_t>{2000000});
}

TEST_F(SelectTimers, OneShotStaysRegisteredIdleUntilSetDeadline) {
  Tim timer(log, "tim");
  loop.addTim(&timer, clock);
  stepNow();
  EXPECT_FALSE(timer.isActive());
  // An idle timer is not a removed one, so compacting must keep its entry, and setDeadline() can
  // arm it again.
  compact();
  EXPECT_TRUE(loop.hasClients());
  clock += 10000000;
  stepNow();
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(timer.setDeadline(clock), 1);
  EXPECT_TRUE(timer.isActive());
  stepNow();
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(SelectTimers, PeriodicTimerFiresOncePerPeriod) {
  Tim timer(log, "tim");
  timer.action = [](int64_t now) { return now + 100000; };
  loop.addTim(&timer, clock + 100000);
  // The clock moves half a period per step, from 1050000 to 1500000, so every second step fires,
  // five in all.
  for (int i = 0; i < 10; ++i) {
    clock += 50000;
    stepNow();
  }
  EXPECT_EQ(timer.firedAt, (std::vector<int64_t>{1100000, 1200000, 1300000, 1400000, 1500000}));
}

TEST_F(SelectTimers, HandlerResultAgainstSetDeadlineDuringTheCall) {
  struct Case {
    int64_t result;
    int64_t expectedDeadline;
  };
  // A result of 0 keeps the deadline set during the call, and any other result here replaces it.
  for (const Case& c : {Case{0, 7000000}, Case{9000000, 9000000}}) {
    SCOPED_TRACE(c.result);
    Tim timer(log, "tim");
    timer.action = [&](int64_t) {
      timer.setDeadline(7000000);
      return c.result;
    };
    loop.addTim(&timer, clock);
    stepNow();
    fd_set w, r, e;
    int64_t earliest;
    loop.prepare(w, r, e, earliest);
    EXPECT_EQ(earliest, c.expectedDeadline);
    EXPECT_TRUE(timer.isActive());
  }
}

TEST_F(SelectTimers, PastDeadlineFiresOncePerStep) {
  Tim timer(log, "tim");
  // The new deadline is already past when it is returned, yet it waits for the next step;
  // otherwise one step would never end.
  timer.action = [](int64_t now) { return now - 1; };
  loop.addTim(&timer, clock);
  stepNow();
  stepNow();
  stepNow();
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(SelectTimers, UnarmedDeadlinesNeverFireNorShortenTheWait) {
  Tim zero(log, "zero"), negative(log, "negative");
  loop.addTim(&zero, 0);
  loop.addTim(&negative, -5);
  EXPECT_FALSE(zero.isActive());
  fd_set w, r, e;
  int64_t earliest = 0;
  loop.prepare(w, r, e, earliest);
  // -1 stands for no deadline at all, so that the wait is not cut short.
  EXPECT_EQ(earliest, -1);
  clock = INT64_MAX / 4;
  // Shows that the late step really ran its timers, so the silence of the other two means
  // something.
  Tim tick(log, "tick");
  loop.addTim(&tick, clock);
  stepNow();
  EXPECT_EQ(log, Log{"tick"});
}

TEST_F(SelectTimers, TimerAddedByAHandlerWithADueDeadlineFiresInTheSameStep) {
  Tim late(log, "late");
  Tim adder(log, "adder");
  adder.action = [&](int64_t now) {
    loop.addTim(&late, now);
    return 0;
  };
  loop.addTim(&adder, clock);
  stepNow();
  EXPECT_EQ(log, (Log{"adder", "late"}));
}

TEST_F(SelectTimers, TimerThatDeletesItselfInItsHandler) {
  auto* doomed = new Tim(log, "doomed");
  Tim other(log, "other");
  doomed->action = [doomed](int64_t now) {
    delete doomed;
    // This deadline must be discarded with the timer: 100 later it would be due, and the log would
    // show a second call.
    return now + 5;
  };
  loop.addTim(doomed, clock);
  loop.addTim(&other, clock);
  stepNow();
  clock += 100;
  stepNow();
  EXPECT_EQ(log, (Log{"doomed", "other"}));
}

TEST_F(SelectTimers, WaitLastsUntilTheEarliestDeadline) {
  QNTselFDSET realLoop;
  QNTselLoop realDriver(realLoop);
  Tim timer(log, "tim");
  const int64_t start = realLoop.now();
  realLoop.addTim(&timer, start + 30000);
  const auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(realDriver.step(start), 0);
  // The deadline is 30 ms after start, but the measurement begins slightly later, hence 29. There
  // is no upper bound, so a busy machine does not fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(29));
}

TEST_F(SelectTimers, FlagTimerFiresEachPeriodWithoutRetrigger) {
  QNTselWDtimer watchdog(loop, 100000);
  for (int i = 0; i < 3; ++i) {
    clock += 100000;
    stepNow();
    EXPECT_TRUE(watchdog.checkFired());
    // Asking clears the flag, so the second question is answered with false until the next period
    // ends.
    EXPECT_FALSE(watchdog.checkFired());
  }
}

TEST_F(SelectTimers, FlagTimerRetriggeredEvery50msStaysClear) {
  QNTselWDtimer watchdog(loop, 100000);
  for (int i = 0; i < 10; ++i) {
    clock += 50000;
    stepNow();
    // Each call moves the deadline to 100000 after the current clock, which steps of 50000 never
    // reach. It also reports whether the timer had fired since the last call.
    EXPECT_FALSE(watchdog.retrigger());
  }
  clock += 100000;
  stepNow();
  EXPECT_TRUE(watchdog.retrigger());
}

TEST_F(SelectTimers, FlagTimerWithoutPeriodStaysUnregistered) {
  QNTselWDtimer watchdog(loop, 0);
  EXPECT_EQ(watchdog.loop(), nullptr);
  watchdog.retrigger();
  EXPECT_EQ(watchdog.loop(), nullptr);
  EXPECT_FALSE(loop.hasClients());
}

}  // namespace

namespace {

TEST_F(SelectLoop, RunStepsUntilTheStopRuleHolds) {
  Pair pair;
  Rcv reader(log, "rcv");
  reader.action = [&pair] {
    char c;
    EXPECT_EQ(read(pair.fd[0], &c, 1), 1);
    return true;
  };
  loop.addRcv(&reader, pair.fd[0]);
  pair.feed();
  int steps = 0;
  // The rule is asked after each step. It feeds the next byte because the reader consumed the last
  // one and no timer is there to end the wait; the third entry stops the run.
  const int ran = driver.runUntil([&] {
    ++steps;
    if (log.size() < 3) pair.feed();
    return log.size() == 3;
  });
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(log, (Log{"rcv", "rcv", "rcv"}));
  EXPECT_EQ(steps, 3);
}

TEST_F(SelectLoop, RunEndsAtAFailedWaitWithItsCause) {
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  close(fd[0]);
  close(fd[1]);
  Rcv reader(log, "rcv");
  loop.addRcv(&reader, fd[0]);
  // Cleared first, so that EBADF can only come from the run. The rule never holds, so only the
  // failed wait can end it.
  errno = 0;
  EXPECT_EQ(driver.runUntil([] { return false; }), -1);
  EXPECT_EQ(errno, EBADF);
}

std::atomic<int> gAlarms{0};
void onAlarm(int) { ++gAlarms; }

TEST(SelectLoopRun, ACaughtSignalOnlyEndsTheStep) {
  struct sigaction action {};
  action.sa_handler = onAlarm;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
  // Repeated, so that one alarm falls into the wait even when the first comes early.
  itimerval every{{0, 50'000}, {0, 50'000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  Log log;
  Rcv never(log, "never");
  QNTselFDSET loop;
  // Nothing is ever written to the pipe, so only a signal can end the wait.
  loop.addRcv(&never, fd[0]);
  gAlarms = 0;
  // Two alarms are needed, so the run has to go on after an interrupted wait instead of reporting
  // it as a failure.
  const int ran = QNTselLoop(loop).runUntil([] { return gAlarms.load() >= 2; });
  // The timer is stopped before the old handler returns, because an alarm under the default action
  // would end the process.
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  close(fd[0]);
  close(fd[1]);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(log.empty());
}

}  // namespace
