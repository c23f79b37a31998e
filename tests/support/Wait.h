// Waiting for conditions in tests: until a condition holds, or for a time in which
// something must not happen. Both poll (the conditions read files, sockets or process
// states) and return a gtest assertion result that names what was waited for, so that
// a failure says what did not come or what came too soon:
//
//   EXPECT_TRUE(qntest::waitUntil("the log file", [&] { return !readAll(gz).empty(); }));
//   EXPECT_TRUE(qntest::staysFalse("a second BYE", [&] { return byes() > 1; }, 700ms));
//
// Not for modelling a peer's timing (a sleep between two steps of a stand-in stays one).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace qntest {

// How often the conditions are asked.
constexpr std::chrono::milliseconds kPollPeriod{10};

// Success as soon as condition() holds (asked at once, then every poll period); failure
// "<what> did not happen within <n> ms" when the deadline passes first.
::testing::AssertionResult waitUntil(const std::string& what,
                                     const std::function<bool()>& condition,
                                     std::chrono::milliseconds deadline = std::chrono::seconds(5),
                                     std::chrono::milliseconds poll = kPollPeriod);

// Success when happened() never held during the whole period (asked at once, every poll
// period and at its end); failure "<what> happened after <n> ms" at the first time it
// held.
::testing::AssertionResult staysFalse(const std::string& what,
                                      const std::function<bool()>& happened,
                                      std::chrono::milliseconds period,
                                      std::chrono::milliseconds poll = kPollPeriod);

}  // namespace qntest
