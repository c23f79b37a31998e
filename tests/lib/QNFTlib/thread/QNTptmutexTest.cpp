/*
 * Checks a recursive mutex that records its owner, from the registered main thread and from helper
 * threads. The fixture registers the main thread before each test, since a lock call from an
 * unknown thread ends the process. Holder keeps a mutex taken for the length of a scope, which
 * gives the main thread something real to time out against. Misuse is tried in death tests, which
 * expect exit code 255 and the message of the failing call.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "QNFTlib/thread/QNFptRegistry.h"
#include "QNFTlib/thread/QNTptmutex.h"
#include "ThreadTestSupport.h"

namespace {

using qntest::FnThread;
using qntest::pollUntil;

class Mutexes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The threadsafe style runs each death test in a freshly started process, because forking one
    // that has other threads can leave locks stuck in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QNFptinit("PT-Main");
  }
};

// A registered thread that takes the mutex and holds it until told to let go.
class Holder {
 public:
  explicit Holder(QNTptmutex& m)
      : thread_(
            [&m, this](FnThread&) {
              m.lock();
              held_ = true;
              while (!letGo_) std::this_thread::yield();
              m.release();
            },
            "holder") {
    thread_.run();
    // Wait for the thread to report the lock, so that the test body meets a mutex already taken.
    pollUntil([this] { return held_.load(); });
  }
  ~Holder() {
    // The flag must be set before the join, or the thread would spin on and the join would never
    // return.
    letGo_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> held_{false};
  std::atomic<bool> letGo_{false};
  // Declared after the flags, so it is destroyed before them.
  FnThread thread_;
};

TEST_F(Mutexes, NamesCountUpAndTheOwnerIsRecorded) {
  QNTptmutex a, b, named("table");
  // Skip the three-character prefix and compare the numbers; a is built before b, so b's is one
  // higher.
  EXPECT_EQ(std::stoi(b.name() + 3), std::stoi(a.name() + 3) + 1);
  EXPECT_STREQ(named.name(), "table");
  EXPECT_STREQ(named.ownerName("free"), "free");
  EXPECT_EQ(named.lock(), 0);
  EXPECT_STREQ(named.ownerName("free"), "PT-Main");
  EXPECT_EQ(named.release(), 0);
  EXPECT_EQ(named.owner(), nullptr);
}

TEST_F(Mutexes, NestedHoldsNeedOneReleaseEach) {
  QNTptmutex m;
  // setLocked(true) counts as one hold and lock() as a second, so the first release leaves the
  // main thread the owner.
  ASSERT_EQ(m.setLocked(true), 0);
  ASSERT_EQ(m.lock(), 0);
  EXPECT_EQ(m.release(), 0);
  EXPECT_EQ(m.owner(), QNFptmain(true));
  EXPECT_EQ(m.setLocked(false), 0);
  EXPECT_EQ(m.owner(), nullptr);
}

TEST_F(Mutexes, LockTimeoutAgainstAnotherHolder) {
  QNTptmutex m;
  {
    Holder holder(m);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m.lockTimeout(0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // 0 means not obtained. The limit is in microseconds, so this waits 200 ms; the 190 ms bound
    // leaves room for timer slack.
    EXPECT_EQ(m.lockTimeout(200000), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    EXPECT_STREQ(m.ownerName("free"), "holder");
    EXPECT_EQ(QNFptmain(true)->waitingFor(), nullptr);
  }
  EXPECT_EQ(m.lockTimeout(200000), 1);
  EXPECT_STREQ(m.ownerName("free"), "PT-Main");
  m.release();
}

TEST_F(Mutexes, WaiterRecordsTheMutexItWaitsFor) {
  QNTptmutex m;
  m.lock();
  std::atomic<bool> got{false};
  FnThread waiter([&](FnThread&) {
    m.lock();
    got = true;
    m.release();
  });
  waiter.run();
  // Seeing the waiter's own record proves that it is blocked before got is tested; a sleep could
  // not.
  ASSERT_TRUE(pollUntil([&] { return waiter.waitingFor() == &m; }));
  EXPECT_FALSE(got);
  m.release();
  waiter.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(waiter.waitingFor(), nullptr);
}

TEST_F(Mutexes, OnlyTheOwnerMayRelease) {
  EXPECT_EXIT(
      {
        QNTptmutex m;
        m.release();
      },
      ::testing::ExitedWithCode(255), "QNTptmutex::release\\(\\): Only owner can release mutex!");
  EXPECT_EXIT(
      {
        QNTptmutex m;
        Holder holder(m);
        m.setLocked(false);
      },
      ::testing::ExitedWithCode(255), "QNTptmutex::release\\(\\): Only owner can release mutex!");
  EXPECT_EXIT(
      {
        QNTptmutex m;
        m.lock();
        m.release();
        m.release();
      },
      ::testing::ExitedWithCode(255), "QNTptmutex::release\\(\\): Only owner can release mutex!");
}

TEST_F(Mutexes, UnregisteredThreadsMayNotTouchAMutex) {
  EXPECT_EXIT(
      {
        QNTptmutex m;
        std::thread([&] { m.lock(); }).join();
      },
      ::testing::ExitedWithCode(255), "QNFptcurrent\\(\\): Unknown thread!");
  EXPECT_EXIT(
      {
        QNTptmutex m;
        std::thread([&] { m.lockTimeout(0); }).join();
      },
      ::testing::ExitedWithCode(255), "QNFptcurrent\\(\\): Unknown thread!");
}

}  // namespace
