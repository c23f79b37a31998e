// Commands started without waiting: run() returns at once, a reaper collects the end.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/command/CommandRunner.h"
#include "support/UnitRoot.h"

namespace {

// The result the reaper hands over, awaited with a deadline.
class ExitCatcher {
 public:
  // The returned function keeps a bare pointer to this catcher, so the catcher must stay alive
  // until the command's end has been reported; the tests wait for that before they return.
  std::function<void(const platform::CommandResult&)> callback() {
    return [this](const platform::CommandResult& r) {
      const std::lock_guard<std::mutex> g(mutex_);
      results_.push_back(r);
      cv_.notify_all();
    };
  }
  // The count is the total since construction, not the number of new arrivals, so a test that runs
  // three commands waits for 1, then 2, then 3. A result that came before the call satisfies it at
  // once; false means the deadline passed first.
  bool waitFor(size_t count, std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> g(mutex_);
    return cv_.wait_for(g, deadline, [&] { return results_.size() >= count; });
  }
  platform::CommandResult at(size_t i) {
    const std::lock_guard<std::mutex> g(mutex_);
    return results_.at(i);
  }
  size_t count() {
    const std::lock_guard<std::mutex> g(mutex_);
    return results_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<platform::CommandResult> results_;
};

platform::CommandOptions noWait(ExitCatcher& catcher) {
  platform::CommandOptions o;
  o.wait = false;
  o.onExit = catcher.callback();
  return o;
}

TEST(PlatformCommandNoWait, ReturnsBeforeTheChildEndsAndReportsItsStatus) {
  ExitCatcher catcher;
  const auto start = std::chrono::steady_clock::now();
  platform::CommandResult r =
      platform::executeCommand({"sh", "-c", "sleep 0.3; exit 3"}, noWait(catcher));
  // The child sleeps 300 ms, so a call that waited for it could not stay under 250 ms. The status
  // 0 below therefore speaks of the start alone; the child's own 3 comes later through the
  // callback.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_EQ(r.status, 0);
  EXPECT_GT(r.pid, 0);
  EXPECT_EQ(catcher.count(), 0u);
  ASSERT_TRUE(catcher.waitFor(1, std::chrono::seconds(10)));
  EXPECT_EQ(catcher.at(0).status, 3);
  EXPECT_EQ(catcher.at(0).pid, r.pid);
}

TEST(PlatformCommandNoWait, OutputFileMissingProgramAndTimeout) {
  qntest::UnitRoot root;
  ExitCatcher catcher;
  platform::CommandOptions o = noWait(catcher);
  o.outputFile = "/tmp/out.txt";
  EXPECT_EQ(platform::executeCommand({"echo", "hello"}, o).status, 0);
  ASSERT_TRUE(catcher.waitFor(1, std::chrono::seconds(10)));
  EXPECT_EQ(catcher.at(0).status, 0);
  EXPECT_EQ(root.readFile("/tmp/out.txt"), "hello\n");

  // The start still reports 0 for a program that does not exist; the failure shows up as exit
  // status 127 in the callback.
  EXPECT_EQ(platform::executeCommand({"/nonexistent/program"}, noWait(catcher)).status, 0);
  ASSERT_TRUE(catcher.waitFor(2, std::chrono::seconds(10)));
  EXPECT_EQ(catcher.at(1).status, 127);

  platform::CommandOptions quick = noWait(catcher);
  quick.timeoutUs = 100'000;
  EXPECT_EQ(platform::executeCommand({"sleep", "10"}, quick).status, 0);
  // The 5 s deadline is shorter than the 10 s sleep, so this wait succeeds only if the 0.1 s limit
  // really ended the child. Its status is then 128 plus signal 9 (SIGKILL), 137.
  ASSERT_TRUE(catcher.waitFor(3, std::chrono::seconds(5)));
  EXPECT_TRUE(catcher.at(2).timedOut);
  EXPECT_EQ(catcher.at(2).status, 128 + 9);
}

TEST(PlatformCommandNoWait, RecordedCommandReportsAtOnce) {
  qntest::UnitRoot root;
  ExitCatcher catcher;
  platform::CommandResult r =
      platform::runCommand({"/sbin/hwclock", "--systohc", "--utc"}, noWait(catcher));
  EXPECT_TRUE(r.recorded);
  // There is no waitFor here on purpose of the check: a recorded command starts no child, so its
  // callback must have run before runCommand returned.
  ASSERT_EQ(catcher.count(), 1u);
  EXPECT_TRUE(catcher.at(0).recorded);
  EXPECT_EQ(catcher.at(0).status, 0);
  EXPECT_EQ(root.actions(), std::vector<std::string>{"/sbin/hwclock --systohc --utc"});
}

}  // namespace
