/*
 * Polls a caller's condition on the calling thread, sleeping between looks, until it holds or a
 * time measured on the steady clock is over. The two functions mirror each other: one turns the
 * first true answer into success, the other into failure. Neither interrupts a running condition,
 * so a slow one stretches the wait beyond its limit.
 */
#include "support/Wait.h"

#include <thread>

namespace qntest {

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

::testing::AssertionResult waitUntil(const std::string& what,
                                     const std::function<bool()>& condition,
                                     std::chrono::milliseconds deadline,
                                     std::chrono::milliseconds poll) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + deadline;
  for (;;) {
    if (condition()) return ::testing::AssertionSuccess();
    // The clock is read after the condition, so even a zero deadline asks it twice, here and once
    // more below.
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(poll);
  }
  // One last look: the condition may have come true while the deadline passed.
  if (condition()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << " did not happen within " << deadline.count() << " ms";
}

::testing::AssertionResult staysFalse(const std::string& what,
                                      const std::function<bool()>& happened,
                                      std::chrono::milliseconds period,
                                      std::chrono::milliseconds poll) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + period;
  for (;;) {
    if (happened())
      return ::testing::AssertionFailure() << what << " happened after " << msSince(start) << " ms";
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(poll);
  }
  // The look in the loop may have begun before the period ended; this one begins after it.
  if (happened())
    return ::testing::AssertionFailure() << what << " happened after " << msSince(start) << " ms";
  return ::testing::AssertionSuccess();
}

}  // namespace qntest
