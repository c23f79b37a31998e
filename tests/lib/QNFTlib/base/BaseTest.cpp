/*
 * Checks a microsecond clock built on a 32-bit tick counter, two functions that end the process
 * with an error text, in-place text helpers and a table-driven word size check. Most clock tests
 * install a scripted tick source through a guard, since the source is a process-wide setting that
 * would otherwise carry over into later tests. The functions that end the process run under
 * gtest's death tests, which execute them in a child process and match its error output.
 */
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFfailure.h"
#include "QNFTlib/base/QNFtextUtil.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/base/QNTwordSizeCheck.h"

namespace {

// Hands out a scripted sequence of tick counts.
class ScriptedTicks : public QNTtickSource {
 public:
  ScriptedTicks(std::vector<uint32_t> ticks, int64_t perSecond)
      : ticks_(std::move(ticks)), perSecond_(perSecond) {}
  // at() throws once the script is used up, so an extra read by the clock shows up as a failure.
  // The cast keeps the bits, so 0x80000000 arrives as a negative count.
  int32_t ticks() override { return static_cast<int32_t>(ticks_.at(next_++)); }
  int64_t ticksPerSecond() override { return perSecond_; }

 private:
  std::vector<uint32_t> ticks_;
  size_t next_ = 0;
  int64_t perSecond_;
};

// Installs a tick source for one test and puts the default back afterwards.
class TickSourceGuard {
 public:
  explicit TickSourceGuard(QNTtickSource* source) { QNFsetTickSource(source); }
  ~TickSourceGuard() { QNFsetTickSource(nullptr); }
};

TEST(QNFtickUs, CounterWrapContinuesWithoutJump) {
  // At 100 ticks per second a tick is 10000 us. The count passes the signed limit and then wraps
  // from 0xFFFFFFFF to 0, which must be read as 0x100000000 ticks.
  ScriptedTicks source({0x7FFFFFFEu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0u}, 100);
  // Declared after the source, so it is destroyed first and the clock never holds a dead source.
  TickSourceGuard guard(&source);
  const int64_t expected[] = {0x7FFFFFFELL * 10000, 0x7FFFFFFFLL * 10000, 0x80000000LL * 10000,
                              0xFFFFFFFFLL * 10000, 0x100000000LL * 10000};
  for (int64_t want : expected) EXPECT_EQ(QNFtickUs(), want);
}

TEST(QNFtickUs, StepIsOneTickOfMicroseconds) {
  // The first reading must be 10000 even if the wrap test ran earlier in the same process, so
  // installing a source also has to clear the carried upper part.
  ScriptedTicks source({1, 2, 2, 350}, 100);
  TickSourceGuard guard(&source);
  EXPECT_EQ(QNFtickUs(), 10000);
  EXPECT_EQ(QNFtickUs(), 20000);
  EXPECT_EQ(QNFtickUs(), 20000);
  EXPECT_EQ(QNFtickUs(), 3500000);
}

TEST(QNFtickUs, FactorFollowsTicksPerSecond) {
  ScriptedTicks source({3}, 1000);
  TickSourceGuard guard(&source);
  EXPECT_EQ(QNFtickUs(), 3000);
}

TEST(QNFtickUs, RealClockIsMonotonicInTenMillisecondSteps) {
  int64_t previous = QNFtickUs();
  EXPECT_GE(previous, 0);
  for (int i = 0; i < 1000; ++i) {
    int64_t now = QNFtickUs();
    EXPECT_EQ(now % 10000, 0);
    EXPECT_GE(now, previous);
    previous = now;
  }
}

TEST(QNFtickUs, ThreadsNeverSeeTheClockGoBack) {
  std::vector<std::thread> threads;
  std::atomic<bool> wentBack{false};
  for (int t = 0; t < 4; ++t) {
    // Each thread compares only with its own previous reading; the atomic flag is all they share.
    threads.emplace_back([&wentBack] {
      int64_t previous = QNFtickUs();
      for (int i = 0; i < 20000; ++i) {
        int64_t now = QNFtickUs();
        if (now < previous) wentBack = true;
        previous = now;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(wentBack);
}

TEST(QNFfailure, FatalExitWritesTextAndExitsWith255) {
  EXPECT_EXIT(QNFfatalExit("mutex lock failed"), testing::ExitedWithCode(255),
              "^mutex lock failed\r\n$");
}

TEST(QNFfailure, LibErrorReportsAllFieldsAndAborts) {
  EXPECT_DEATH(QNFlibError("bad index", 42, "QNTvector.cpp", "size 3"),
               "^QNFTlib-Error bad index in module QNTvector.cpp, line 42 \\(size 3\\)\n");
}

TEST(QNFfailure, LibErrorPrintsNullDetail) {
  // A null detail is printed as "(null)" inside the usual parentheses, hence the doubled escapes.
  EXPECT_DEATH(QNFlibError("x", 1, "m", nullptr),
               "QNFTlib-Error x in module m, line 1 \\(\\(null\\)\\)");
}

TEST(QNFtextUtil, CaseChangesOnlyAsciiLetters) {
  // The two bytes above 0x7F must stay as they are in both directions. The dash also ends the \xC4
  // escape, which would otherwise take the b as another hex digit.
  char text[] = "aZ\xE4\xC4-b";
  QNFstrupr(text);
  EXPECT_STREQ(text, "AZ\xE4\xC4-B");
  QNFstrlwr(text);
  EXPECT_STREQ(text, "az\xE4\xC4-b");
  QNFstrupr(nullptr);
  QNFstrlwr(nullptr);
}

TEST(QNFtextUtil, Reverse) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""}, {"a", "a"}, {"ab", "ba"}, {"abc", "cba"}, {"abcd", "dcba"}};
  for (const Case& c : cases) {
    std::string buffer(c.in);
    QNFstrrev(buffer.data());
    EXPECT_EQ(buffer, c.out);
  }
  QNFstrrev(nullptr);
}

TEST(QNFtextUtil, SleepReturnsZero) { EXPECT_EQ(QNFsleepUs(1), 0); }

TEST(QNTwordSizeCheck, BuiltInTableMatchesThisBuild) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(QNTwordSizeCheck::reportMismatches(QNTwordSizeCheck::table()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(QNTwordSizeCheck, ReportsEveryMismatchingRow) {
  // A row holds the expected size, the actual size and a name. The row with a null name ends the
  // table, as no length is passed.
  const QNTwordSizeRow rows[] = {
      {2, 2, "short"}, {4, 8, "long"}, {4, 8, "pointer"}, {0, 0, nullptr}};
  testing::internal::CaptureStderr();
  EXPECT_EQ(QNTwordSizeCheck::reportMismatches(rows), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Word size mismatch for 'long': Expected 4, is 8\r\n"
            "Word size mismatch for 'pointer': Expected 4, is 8\r\n");
}

}  // namespace
