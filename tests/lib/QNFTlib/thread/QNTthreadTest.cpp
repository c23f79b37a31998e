#include <atomic>
#include <memory>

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
