// The process figures of the test support read from /proc: the run time of all of a
// process's threads (work on a second thread counts), and nothing for a process that
// does not exist.
#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ProcessStats.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(CpuNanoseconds, CountsTheWorkOfEveryThread) {
  const long long before = qntest::cpuNanoseconds(getpid());
  EXPECT_GT(before, 0);
  std::atomic<bool> worked{false};
  std::atomic<bool> measured{false};
  // Busy for 100 ms of its own run time, then alive until the figure is taken: the
  // threads are read one by one, and an ended one is no longer listed.
  std::thread worker([&] {
    const long long start = qntest::cpuNanoseconds(getpid());
    volatile unsigned spin = 0;
    while (qntest::cpuNanoseconds(getpid()) - start < 100'000'000) {
      for (int i = 0; i < 100000; ++i) spin = spin + 1;
    }
    worked = true;
    while (!measured) std::this_thread::sleep_for(1ms);
  });
  const auto deadline = Clock::now() + 30s;
  while (!worked && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  const long long after = qntest::cpuNanoseconds(getpid());
  measured = true;
  worker.join();
  ASSERT_TRUE(worked);
  EXPECT_GE(after - before, 100'000'000);
}

TEST(CpuNanoseconds, NothingForAProcessThatDoesNotExist) {
  EXPECT_EQ(qntest::cpuNanoseconds(-1), 0);
  EXPECT_EQ(qntest::residentKiB(-1), 0);
}

}  // namespace
