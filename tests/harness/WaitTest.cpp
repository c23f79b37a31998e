// The wait helpers of the test support: a condition that comes in time, one that never
// comes, and a period in which something must not happen, each failing with a message
// that names what was waited for.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;

TEST(WaitUntil, SucceedsOnceTheConditionHolds) {
  std::atomic<int> asked{0};
  EXPECT_TRUE(qntest::waitUntil(
      "the third question", [&] { return ++asked >= 3; }, 2s, 1ms));
  EXPECT_EQ(3, asked.load());
}

TEST(WaitUntil, FailsNamingWhatDidNotCome) {
  const auto start = std::chrono::steady_clock::now();
  const ::testing::AssertionResult result = qntest::waitUntil(
      "the answer", [] { return false; }, 50ms, 5ms);
  EXPECT_FALSE(result);
  EXPECT_EQ("the answer did not happen within 50 ms", std::string(result.message()));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(WaitUntil, AConditionThatComesFromAnotherThreadIsSeen) {
  std::atomic<bool> done{false};
  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);  // the other side's own pace
    done = true;
  });
  EXPECT_TRUE(qntest::waitUntil("the flag", [&] { return done.load(); }));
  setter.join();
}

TEST(StaysFalse, SucceedsWhenNothingHappensForThePeriod) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(qntest::staysFalse(
      "a datagram", [] { return false; }, 40ms, 5ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
}

TEST(StaysFalse, FailsNamingWhatHappened) {
  std::atomic<int> asked{0};
  const ::testing::AssertionResult result = qntest::staysFalse(
      "a second BYE", [&] { return ++asked == 2; }, 2s, 1ms);
  EXPECT_FALSE(result);
  EXPECT_EQ(0u, std::string(result.message()).find("a second BYE happened after "))
      << result.message();
}

}  // namespace
