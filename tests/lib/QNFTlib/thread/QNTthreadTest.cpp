#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "QNFTlib/thread/QNTthread.h"
#include "ThreadTestSupport.h"

namespace {

using qntest::pollUntil;

class Worker : public QNTthread {
 public:
  Worker(std::atomic<int>& hooks, std::atomic<bool>* destroyed = nullptr)
      : hooks_(hooks), destroyed_(destroyed) {}
  ~Worker() override {
    if (destroyed_) *destroyed_ = true;
  }
  std::atomic<int> loops{0};

 protected:
  void body(const std::atomic<bool>* stop) override {
    while (!*stop) {
      ++loops;
      std::this_thread::yield();
    }
  }
  void finished() override { ++hooks_; }

 private:
  std::atomic<int>& hooks_;
  std::atomic<bool>* destroyed_;
};

TEST(Worker, RunsUntilAskedToStopThenCallsItsHook) {
  std::atomic<int> hooks{0};
  Worker w(hooks);
  EXPECT_EQ(w.state(), QNTthread::kIdle);
  ASSERT_EQ(w.start(), 0);
  EXPECT_EQ(w.start(), -1);
  ASSERT_TRUE(pollUntil([&] { return w.loops > 0; }));
  EXPECT_EQ(w.state(), QNTthread::kRunning);
  w.requestStop();
  ASSERT_TRUE(pollUntil([&] { return w.state() == QNTthread::kFinished && hooks == 1; }));
}

TEST(Worker, AutoDeleteFreesTheObjectAfterTheHook) {
  std::atomic<int> hooks{0};
  std::atomic<bool> destroyed{false};
  auto* w = new Worker(hooks, &destroyed);
  w->requestStop();
  ASSERT_EQ(w->startAutoDelete(), 0);
  ASSERT_TRUE(pollUntil([&] { return destroyed.load(); }));
  EXPECT_EQ(hooks, 1);
}

// The first worker's hook stays open (on flags outside the object) until released.
class HeldHookWorker : public QNTthread {
 public:
  HeldHookWorker(std::atomic<int>& hooksEntered, const std::atomic<bool>& releaseFirst)
      : hooksEntered_(hooksEntered), releaseFirst_(releaseFirst) {}

 protected:
  void body(const std::atomic<bool>*) override {}
  // The wait reads no member: the object's own part is gone while the base waits.
  void finished() override {
    const std::atomic<bool>& release = releaseFirst_;
    if (hooksEntered_++ == 0) {
      while (!release) std::this_thread::yield();
    }
  }

 private:
  std::atomic<int>& hooksEntered_;
  const std::atomic<bool>& releaseFirst_;
};

// Started again while the previous worker is still in its hook, the object has two
// workers inside it; the second one's end must not let the destructor free it.
TEST(Worker, DestructionWaitsForEveryWorkerOfARestartedObject) {
  std::atomic<int> hooksEntered{0};
  std::atomic<bool> releaseFirst{false}, deleted{false};
  auto* w = new HeldHookWorker(hooksEntered, releaseFirst);
  ASSERT_EQ(w->start(), 0);
  ASSERT_TRUE(pollUntil([&] { return hooksEntered == 1; }));
  ASSERT_EQ(w->start(), 0);
  ASSERT_TRUE(pollUntil([&] { return hooksEntered == 2; }));
  std::thread deleter([&] {
    delete w;
    deleted = true;
  });
  // The second worker leaves at once: give a destructor that waited only for it the
  // time to return while the first worker is still held.
  EXPECT_FALSE(pollUntil([&] { return deleted.load(); }, std::chrono::milliseconds(200)));
  releaseFirst = true;
  deleter.join();
  EXPECT_TRUE(deleted);
}

TEST(Worker, DestroyingARunningWorkerEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atomic<int> hooks{0};
        Worker w(hooks);
        w.start();
        pollUntil([&] { return w.loops > 0; });  // the worker is inside its body
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace
