/*
 * Runs small bodies on real threads and checks naming, start, join, detach, cancellation and
 * destruction, then the registry of threads and the clock. Bodies report through atomics and
 * promises owned by the test, which therefore have to outlive the thread. The main task must be
 * registered before a thread is run, which the fixture does for its tests; the registry test
 * leaves it out on purpose and expects the process to exit. States that change in another thread
 * are polled or awaited, not assumed.
 */
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/time.h>

#include <gtest/gtest.h>

#include "QNFTlib/thread/QNFptClock.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "QNFTlib/thread/QNTpthreadBase.h"
#include "ThreadTestSupport.h"

namespace {

using qntest::FnThread;
using qntest::pollUntil;

// Sets a flag when the thread's stack unwinds past it (normal end or cancellation).
struct EndMark {
  std::atomic<bool>& ended;
  ~EndMark() { ended = true; }
};

// Meets its cancellation at pthread_testcancel rather than inside a blocking call:
// the address sanitizer's runtime cannot follow an unwind out of the signal handler
// that cancels a blocked thread.
void idleUntilCancelled(std::atomic<bool>& ended, std::atomic<bool>& started) {
  EndMark mark{ended};
  // Set after the mark exists, so a test that has seen it knows that cancellation will unwind past
  // the mark.
  started = true;
  for (;;) {
    pthread_testcancel();
    sched_yield();
  }
}

class Threads : public ::testing::Test {
 protected:
  // Runs before each test, but the main task is created once; later calls return the existing one
  // and keep its name.
  void SetUp() override { QNFptinit("PT-Main"); }
};

TEST_F(Threads, UnnamedThreadsCountUpAndLongNamesAreCut) {
  FnThread a([](FnThread&) {});
  FnThread b([](FnThread&) {});
  ASSERT_EQ(std::strncmp(a.name(), "PT-", 3), 0);
  // Holds only while no other unnamed thread is created between the two.
  EXPECT_EQ(std::stoi(b.name() + 3), std::stoi(a.name() + 3) + 1);
  const std::string forty(40, 'n');
  FnThread named([](FnThread&) {}, forty.c_str());
  // 31 characters are kept, and an empty new name is ignored.
  EXPECT_EQ(std::string(named.name()), forty.substr(0, 31));
  named.setName("");
  EXPECT_EQ(std::string(named.name()), forty.substr(0, 31));
}

TEST_F(Threads, MainTaskCannotBeStartedCancelledOrJoined) {
  QNTpthreadBase* main = QNFptmain(true);
  EXPECT_STREQ(main->name(), "PT-Main");
  EXPECT_EQ(QNFptinit("other"), main);
  EXPECT_STREQ(main->name(), "PT-Main");
  // Running the main task reports success but starts nothing: its handle is still zero below.
  EXPECT_EQ(main->run(), 0);
  EXPECT_EQ(main->cancel(), -2);
  main->join();
  EXPECT_EQ(main->handle(), pthread_t{0});
  EXPECT_EQ(QNFptcurrent(true), main);
  EXPECT_STREQ(QNFptcurrentName("none"), "PT-Main");
}

TEST_F(Threads, BodySeesItselfAsCurrent) {
  std::promise<std::string> seen;
  FnThread t(
      [&](FnThread& self) {
        seen.set_value(QNFptcurrent(true) == &self ? QNFptcurrentName("?") : "wrong");
      },
      "worker");
  ASSERT_EQ(t.run(), 0);
  // Waits for the body to report, so the comparison does not depend on how fast the thread starts.
  EXPECT_EQ(seen.get_future().get(), "worker");
  t.join();
  EXPECT_TRUE(t.isFinished());
  EXPECT_EQ(t.handle(), pthread_t{0});
}

TEST_F(Threads, RunWhileRunningIsRefusedAndRunAfterTheEndStartsAgain) {
  std::atomic<int> runs{0};
  std::atomic<bool> release{false};
  FnThread t([&](FnThread&) {
    ++runs;
    while (!release) QNFptsleepUs(100);
  });
  ASSERT_EQ(t.run(), 0);
  EXPECT_EQ(t.run(), -2);
  release = true;
  // A new run is accepted once the thread has finished, even without a join in between. The flag
  // stays released, so the second body ends at once.
  ASSERT_TRUE(pollUntil([&] { return t.isFinished(); }));
  ASSERT_EQ(t.run(), 0);
  t.join();
  EXPECT_EQ(runs, 2);
}

TEST_F(Threads, DetachedThreadClearsItsHandleWhenDone) {
  std::atomic<bool> release{false};
  FnThread t([&](FnThread&) {
    while (!release) QNFptsleepUs(100);
  });
  EXPECT_EQ(t.detach(), -1);
  ASSERT_EQ(t.run(), 0);
  EXPECT_EQ(t.detach(), 0);
  release = true;
  // A detached thread cannot be joined, so the cleared handle is the sign of its end. Detaching
  // works only between run and that end; before and after it returns -1.
  ASSERT_TRUE(pollUntil([&] { return t.handle() == pthread_t{0}; }));
  EXPECT_TRUE(t.isFinished());
  EXPECT_EQ(t.cancel(), -2);
  EXPECT_EQ(t.detach(), -1);
}

TEST_F(Threads, CancelEndsARunningThread) {
  std::atomic<bool> ended{false}, started{false};
  FnThread t([&](FnThread&) { idleUntilCancelled(ended, started); });
  ASSERT_EQ(t.run(), 0);
  // Without this wait the cancellation could strike before the mark is built, and ended would stay
  // false.
  ASSERT_TRUE(pollUntil([&] { return started.load(); }));
  EXPECT_EQ(t.cancel(), 0);
  t.join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(t.isFinished());
}

TEST_F(Threads, CancelAndJoinFromTheOwnThreadEndIt) {
  for (bool viaCancel : {true, false}) {
    SCOPED_TRACE(viaCancel);
    std::atomic<bool> ended{false}, after{false};
    FnThread t([&](FnThread& self) {
      EndMark mark{ended};
      if (viaCancel) {
        self.cancel();
      } else {
        self.join();
      }
      // Must not be reached: neither cancelling nor joining itself returns to the body.
      after = true;
    });
    ASSERT_EQ(t.run(), 0);
    ASSERT_TRUE(pollUntil([&] { return ended.load(); }));
    ASSERT_TRUE(pollUntil([&] { return t.isFinished(); }));
    EXPECT_FALSE(after);
    t.join();
  }
}

// Without the wait in the destructor the body would go on using freed memory.
TEST_F(Threads, DestroyingARunningThreadCancelsAndWaitsForIt) {
  for (bool detached : {false, true}) {
    SCOPED_TRACE(detached);
    std::atomic<bool> ended{false}, started{false};
    auto* t = new FnThread([&](FnThread&) { idleUntilCancelled(ended, started); });
    ASSERT_EQ(t->run(), 0);
    if (detached) {
      ASSERT_EQ(t->detach(), 0);
    }
    ASSERT_TRUE(pollUntil([&] { return started.load(); }));
    // The flag is checked right after delete without polling, so the destructor has to wait for
    // the body to unwind, detached or not.
    delete t;
    EXPECT_TRUE(ended);
  }
}

TEST_F(Threads, BodyThatDeletesItsOwnObjectEndsNormally) {
  std::promise<bool> done;
  auto* t = new FnThread([&](FnThread& self) {
    std::promise<bool>* report = &done;  // the captures die with the object
    delete &self;
    // Looked up after the delete, so the registry must already have forgotten the object; a stale
    // entry would point to freed memory.
    report->set_value(QNFptcurrent(false) == nullptr);
  });
  ASSERT_EQ(t->run(), 0);
  EXPECT_TRUE(done.get_future().get());
}

// Each death test runs in a fresh process ("threadsafe" style re-executes the test),
// so the registry is uninitialised there whatever ran before in this one.
TEST(ThreadRegistry, UnknownThreadsAndAMissingMainTask) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (QNFptmain(false) || QNFptcurrent(false) || std::strcmp(QNFptcurrentName("fb"), "fb"))
          std::exit(1);
        QNFptmain(true);
      },
      ::testing::ExitedWithCode(255), "QNFptmain\\(\\): Main thread doesn't exist!");
  EXPECT_EXIT(QNFptcurrent(true), ::testing::ExitedWithCode(255),
              "QNFptcurrent\\(\\): Unknown thread!");
  EXPECT_EXIT(
      {
        FnThread t([](FnThread&) {});
        t.run();
      },
      ::testing::ExitedWithCode(255), "QNTpthreadBase::run\\(\\): Main thread does not exist!");
}

TEST(ThreadClock, NowIsTheWallClockAndSleepReportsWhatIsLeft) {
  // time() drops the fraction of the second, so now may be almost a second later than before; the
  // two-second bound allows for that.
  const int64_t before = static_cast<int64_t>(time(nullptr)) * 1000000;
  const int64_t now = QNFptnowUs();
  EXPECT_GE(now, before);
  EXPECT_LT(now, before + 2000000);
  EXPECT_EQ(QNFptsleepUs(20000), 0);
  EXPECT_GE(QNFptnowUs() - now, 20000);

  struct sigaction action {};
  // An empty handler is enough to interrupt the sleep; without one SIGALRM would end the process.
  action.sa_handler = [](int) {};
  sigaction(SIGALRM, &action, nullptr);
  itimerval shot{};
  // A single alarm after 50 ms, because the interval stays zero. It cuts the two-second sleep
  // short with about 1.95 seconds left, and the loose lower bound tolerates a slow machine.
  shot.it_value.tv_usec = 50000;
  setitimer(ITIMER_REAL, &shot, nullptr);
  const int64_t left = QNFptsleepUs(2000000);
  EXPECT_GT(left, 1000000);
  EXPECT_LT(left, 2000000);
}

}  // namespace
