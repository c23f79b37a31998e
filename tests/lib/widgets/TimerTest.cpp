// Timers on a clock moved by hand, and the select-loop host with the loop's time passed in.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "support/HandTicks.h"
#include "widgets/WICtimer.h"

namespace {

// A host on the hand-moved clock that remembers where it was armed.
class HandHost : public WICtimerHostBase {
 public:
  uint64_t now() override { return static_cast<uint64_t>(QNFtickUs() / 1000); }
  void armAt(uint64_t deadline) override {
    armed = deadline;
    ++arms;
  }
  uint64_t armed = 0;
  int arms = 0;
};

// A timer that writes its name into a shared log, and restarts itself as told.
class Named : public WICtimer {
 public:
  Named(std::string timerName, std::vector<std::string>* timerLog)
      : name(std::move(timerName)), log(timerLog) {}
  void onTimer(uint64_t now) override {
    log->push_back(name);
    firedAt = now;
    if (restart != 0) start(restart);
  }
  std::string name;
  std::vector<std::string>* log;
  int32_t restart = 0;
  uint64_t firedAt = 0;
};

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
    host = std::make_unique<HandHost>();
    ASSERT_EQ(host.get(), WICtimerHostBase::processHost());
  }
  void TearDown() override {
    host.reset();
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
  }
  // Moves the clock on by ms (whole 10 ms ticks) and fires the host.
  void advance(int ms) {
    clock.now += ms / 10;
    host->fire(host->now());
  }

  qntest::HandTicks clock;
  std::unique_ptr<HandHost> host;
  std::vector<std::string> log;
};

TEST_F(Timers, TheEarlierDeadlineFiresFirst) {
  Named a("A", &log), b("B", &log);
  const uint64_t t0 = host->now();
  a.start(100);
  EXPECT_EQ(t0 + 100, host->armed);
  b.start(50);
  EXPECT_EQ(t0 + 50, host->armed);
  EXPECT_EQ(&b, host->first());
  advance(50);
  EXPECT_EQ(std::vector<std::string>{"B"}, log);
  EXPECT_EQ(t0 + 100, host->armed);
  EXPECT_FALSE(b.isScheduled());
  EXPECT_EQ(0u, b.deadline());
  advance(50);
  EXPECT_EQ((std::vector<std::string>{"B", "A"}), log);
}

TEST_F(Timers, TheSameMillisecondFiresInReverseOrder) {
  Named a("A", &log), b("B", &log), c("C", &log);
  a.start(100);
  b.start(100);
  c.start(100);
  advance(100);
  EXPECT_EQ((std::vector<std::string>{"C", "B", "A"}), log);
}

TEST_F(Timers, ARestartFromTheCallbackCountsFromTheFireTime) {
  Named periodic("P", &log), once("O", &log);
  periodic.restart = 2000;
  periodic.start(100);
  once.start(100);
  const uint64_t t0 = host->now();
  clock.now += 13;  // 130 ms: a late wake-up
  const uint64_t fireTime = host->now();
  host->fire(fireTime);
  // The timer's callback took no time here; the deadline is fire time + 2000 all the same.
  EXPECT_EQ(fireTime + 2000, periodic.deadline());
  EXPECT_EQ(t0 + 130 + 2000, host->armed);
  EXPECT_FALSE(once.isScheduled());
  clock.now += 200;
  host->fire(host->now());
  EXPECT_EQ((std::vector<std::string>{"O", "P", "P"}), log);
  // A callback that stops itself is not fired again.
  periodic.restart = -1;
  clock.now += 200;
  host->fire(host->now());
  EXPECT_FALSE(periodic.isScheduled());
  EXPECT_EQ(4u, log.size());
}

TEST_F(Timers, StopAndRearm) {
  Named a("A", &log), b("B", &log);
  const uint64_t t0 = host->now();
  a.start(100);
  b.start(300);
  a.start(0);
  EXPECT_FALSE(a.isScheduled());
  EXPECT_EQ(t0 + 300, host->armed);
  const int arms = host->arms;
  a.stop();  // idle: only re-arms at the first deadline
  EXPECT_EQ(arms + 1, host->arms);
  EXPECT_EQ(t0 + 300, host->armed);
  a.start(500);
  a.start(200);  // moved, not doubled
  EXPECT_EQ(t0 + 200, host->armed);
  advance(300);
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), log);
  b.stop();
  host->fire(host->now());  // nothing left: no arming
  EXPECT_EQ(nullptr, host->first());
}

TEST_F(Timers, ALateWakeUpFiresEveryOverdueTimerInOrder) {
  Named a("A", &log), b("B", &log), c("C", &log), d("D", &log);
  a.start(100);
  b.start(50);
  c.start(70);
  d.start(900);
  const uint64_t t0 = host->now();
  advance(500);
  EXPECT_EQ((std::vector<std::string>{"B", "C", "A"}), log);
  EXPECT_EQ(t0 + 900, host->armed);
}

TEST_F(Timers, DestroyedWhileScheduled) {
  Named b("B", &log);
  auto a = std::make_unique<Named>("A", &log);
  a->start(50);
  b.start(100);
  a.reset();
  EXPECT_EQ(&b, host->first());
  advance(100);
  EXPECT_EQ(std::vector<std::string>{"B"}, log);
}

// Deletes itself from its callback and starts itself first.
class SelfDeleting : public WICtimer {
 public:
  explicit SelfDeleting(std::vector<std::string>* timerLog) : log(timerLog) {}
  void onTimer(uint64_t /*now*/) override {
    log->push_back("gone");
    start(100);
    delete this;
  }
  std::vector<std::string>* log;
};

TEST_F(Timers, ATimerDeletingItselfInItsCallback) {
  Named later("L", &log);
  (new SelfDeleting(&log))->start(50);
  later.start(60);
  advance(100);
  EXPECT_EQ((std::vector<std::string>{"gone", "L"}), log);
  EXPECT_EQ(nullptr, host->first());
}

TEST_F(Timers, ATimerIsInOneHostAtATime) {
  HandHost second;
  EXPECT_NE(static_cast<WICtimerHostBase*>(&second), WICtimerHostBase::processHost());
  Named a("A", &log);
  second.schedule(&a, 100);
  EXPECT_EQ(&a, second.first());
  a.start(50);
  EXPECT_EQ(nullptr, second.first());
  EXPECT_EQ(&a, host->first());
  advance(50);
  second.fire(second.now() + 1000);
  EXPECT_EQ(std::vector<std::string>{"A"}, log);
}

class Agent : public WICtimerAgent {
 public:
  void onTimer(WICtimer* timer) override { last = timer; }
  WICtimer* last = nullptr;
};

TEST_F(Timers, PlainTimersTellTheirAgent) {
  WICtimer plain, quiet;
  Agent agent;
  plain.agent = &agent;
  plain.start(20);
  quiet.start(20);
  advance(20);
  EXPECT_EQ(&plain, agent.last);
}

TEST_F(Timers, TheHostsDestructorReleasesItsTimers) {
  Named a("A", &log);
  a.start(100);
  host.reset();
  EXPECT_FALSE(a.isScheduled());
  EXPECT_EQ(0u, a.deadline());
  EXPECT_EQ(nullptr, WICtimerHostBase::processHost());
  a.start(100);  // no host any more: nothing happens
  EXPECT_FALSE(a.isScheduled());
}

TEST(TimerHost, StartingWithoutAHostDoesNothing) {
  WICtimerHostBase::replaceProcessHostForTest(nullptr);
  WICtimer t;
  t.start(100);
  EXPECT_FALSE(t.isScheduled());
}

TEST(TimerHost, ASecondHostIsNotTheProcessHost) {
  WICtimerHostBase::replaceProcessHostForTest(nullptr);
  WICtimerHost1 first;
  WICtimerHost1 second;
  EXPECT_EQ(&first, WICtimerHostBase::processHost());
  EXPECT_NE(static_cast<WICtimerHostBase*>(&second), WICtimerHostBase::processHost());
  WICtimerHostBase::replaceProcessHostForTest(nullptr);
}

// The select-loop host, counting its wake-ups.
class CountingHost1 : public WICtimerHost1 {
 public:
  int64_t onTimer(int64_t nowUs) override {
    ++wakeUps;
    return WICtimerHost1::onTimer(nowUs);
  }
  int wakeUps = 0;
};

// The select loop on the hand-moved clock with a fresh process-wide host registered idle.
class SelectLoopHost : public ::testing::Test {
 protected:
  SelectLoopHost() {
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
    host = std::make_unique<CountingHost1>();
    fdset.addTim(host.get(), 0);
  }
  ~SelectLoopHost() override {
    host.reset();
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
  }

  qntest::HandTicks clock;
  QNTselFDSET fdset{[] { return QNFtickUs(); }};
  QNTselLoop loop{fdset};
  std::unique_ptr<CountingHost1> host;
  std::vector<std::string> log;
};

TEST_F(SelectLoopHost, RunsOnTheSelectLoop) {
  {
    Named a("A", &log), b("B", &log);
    a.start(100);
    b.start(30);
    EXPECT_TRUE(host->isActive());
    clock.now += 3;
    ASSERT_EQ(0, loop.step(QNFtickUs()));
    EXPECT_EQ(std::vector<std::string>{"B"}, log);
    EXPECT_TRUE(host->isActive());  // re-armed at A's deadline by fire itself
    clock.now += 7;
    ASSERT_EQ(0, loop.step(QNFtickUs()));
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), log);
    EXPECT_EQ(2, host->wakeUps);
    EXPECT_FALSE(host->isActive());
  }
}

// Twenty periodic timers over a simulated minute: one wake-up per due deadline.
TEST_F(SelectLoopHost, TwentyPeriodicTimersOverAMinute) {
  {
    std::vector<std::unique_ptr<Named>> timers;
    int64_t expectedFires = 0;
    for (int i = 0; i < 20; ++i) {
      const int32_t period = 250 + 130 * i;  // 250 ms .. 2720 ms, multiples of 10
      timers.push_back(std::make_unique<Named>("T" + std::to_string(i), &log));
      timers.back()->restart = period;
      timers.back()->start(period);
      expectedFires += 60000 / period;
    }
    const uint64_t end = host->now() + 60000;
    int dueDeadlines = 0;
    while (host->first() != nullptr && host->first()->deadline() <= end) {
      // The loop sleeps until the earliest deadline: the clock jumps there.
      const uint64_t wait = host->first()->deadline() - host->now();
      clock.now += static_cast<int32_t>((wait + 9) / 10);
      ++dueDeadlines;
      ASSERT_EQ(0, loop.step(QNFtickUs()));
    }
    EXPECT_EQ(dueDeadlines, host->wakeUps);
    EXPECT_EQ(expectedFires, static_cast<int64_t>(log.size()));
    std::printf("20 periodic timers over 60 s: %d select-loop wake-ups, %zu timer calls\n",
                host->wakeUps, log.size());
  }
}

}  // namespace
