/*
 * Checks reading, setting and converting the system clock in microseconds since 1601. Where the
 * expected value moves with time, the test reads the clock before and after the call and requires
 * the result to lie between. Clock settings are read back as text from the actions that a UnitRoot
 * records, so a test creates one before it sets the clock. Zone tests change TZ through a scope
 * object that puts the old zone back.
 */
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/time.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/time/QNNti64conv.h"
#include "QNFTlib/time/QNTti64.h"
#include "support/UnitRoot.h"

namespace {

using QNNti64conv::CfromParts;

// Sets TZ for one test and restores the previous zone afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // The old value is copied, since the pointer from getenv may no longer be valid after setenv.
    if (const char* old = std::getenv("TZ")) previous_ = old, hadZone_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    // A variable that was not set must be removed again, because an empty TZ is not the same as
    // none.
    if (hadZone_) {
      setenv("TZ", previous_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string previous_;
  bool hadZone_ = false;
};

int64_t systemNowUs() {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  // The system counts from 1970; adding kUs1970 moves the value to the 1601 epoch.
  return tv.tv_sec * 1000000LL + tv.tv_usec + QNTti64::kUs1970;
}

TEST(QNTti64Clock, NowReadsTheSystemClock) {
  const int64_t before = systemNowUs();
  const QNTti64 now = QNTti64::now();
  const int64_t after = systemNowUs();
  EXPECT_GE(now.t, before);
  EXPECT_LE(now.t, after);
}

TEST(QNTti64Clock, NowLocalAddsTheZoneAndDaylightSaving) {
  struct Case {
    const char* zone;
    int64_t offsetUs;
  };
  // POSIX zone strings count hours west of Greenwich as positive, so EAT-3 is three hours ahead of
  // UTC and NST+3:30 is three and a half hours behind.
  const Case cases[] = {
      {"UTC0", 0},
      {"EAT-3", 3 * 3600000000LL},
      {"NST+3:30", -(3 * 3600000000LL + 1800000000LL)},
      // Daylight saving the whole year: one hour more than the standard offset.
      {"CET-1CEST,0/0,J365/25", 2 * 3600000000LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const ZoneScope zone(c.zone);
    const QNTti64 before = QNTti64::now();
    const QNTti64 local = QNTti64::nowLocal();
    const QNTti64 after = QNTti64::now();
    EXPECT_GE(local.t, before.t + c.offsetUs);
    EXPECT_LE(local.t, after.t + c.offsetUs);
  }
}

struct ClockCase {
  QNTti64 time;
  const char* recorded;
};

TEST(QNTti64Clock, SetNowIsRecordedOnTheSimulatedBoard) {
  const ClockCase cases[] = {
      {QNTti64(QNNti64conv::Cfrom1970(1766300000)), "settimeofday 1766300000.000000"},
      {QNTti64(QNNti64conv::Cfrom1970(1766300000, 250)), "settimeofday 1766300000.000250"},
      // Before 1970 the microseconds stay in 0-999999.
      {QNTti64(CfromParts(1969, 12, 31, 23, 59, 59, 500000)), "settimeofday -1.500000"},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.recorded);
    // A fresh root for each case starts with an empty record, so exactly one action is expected.
    qntest::UnitRoot root;
    EXPECT_TRUE(QNTti64::setNow(c.time));
    ASSERT_EQ(root.actions().size(), 1u);
    // Half a second before 1970 is recorded as second -1 plus 500000 microseconds, not as -0.5.
    EXPECT_EQ(root.actions()[0], c.recorded);
  }
}

TEST(QNTti64Clock, SetSystemClockTakesMicrosecondsSince1601) {
  qntest::UnitRoot root;
  const long long t = 11644473600000000LL + 1766300000LL * 1000000 + 250;
  EXPECT_EQ(0, QNTti64::setSystemClock(&t));
  EXPECT_EQ(-1, QNTti64::setSystemClock(nullptr));
  // The null pointer returned -1 and left no entry, so the record still has only the first call.
  EXPECT_EQ(root.actions(), std::vector<std::string>{"settimeofday 1766300000.000250"});
}

// The Unix seconds of the one recorded clock setting.
int64_t recordedSeconds(const qntest::UnitRoot& root) {
  const auto actions = root.actions();
  EXPECT_EQ(actions.size(), 1u);
  // Return early when the count is wrong, as the index below needs an entry.
  if (actions.size() != 1) return 0;
  const std::string prefix = "settimeofday ";
  EXPECT_EQ(actions[0].rfind(prefix, 0), 0u);
  // stoll stops at the decimal point, which drops the microseconds.
  return std::stoll(actions[0].substr(prefix.size()));
}

TEST(QNTti64Clock, AdjustNowSetsTheClockRelativeToNow) {
  qntest::UnitRoot root;
  const int64_t before = QNTti64::now().to1970().seconds;
  EXPECT_TRUE(QNTti64::adjustNow(QNTdt64(3600000000LL)));
  const int64_t after = QNTti64::now().to1970().seconds;
  const int64_t set = recordedSeconds(root);
  EXPECT_GE(set, before + 3600);
  EXPECT_LE(set, after + 3600);
}

TEST(QNTti64Clock, SetNowLocalUsesTheKernelZone) {
  qntest::UnitRoot root;
  struct timeval tv {};
  struct timezone tz {};
  gettimeofday(&tv, &tz);
  const QNTti64 local(QNNti64conv::Cfrom1970(1766300000));
  EXPECT_TRUE(QNTti64::setNowLocal(local));
  // tz_minuteswest is positive west of Greenwich, so UTC is the local time plus these minutes.
  EXPECT_EQ(recordedSeconds(root), 1766300000 + tz.tz_minuteswest * 60);
}

TEST(QNTti64Clock, FromTickAddsTheCurrentOffset) {
  int64_t offset = 0;
  const int64_t before = QNTti64::now().t;
  const int64_t tick = QNFtickUs();
  const QNTti64 t = QNTti64::fromTick(tick, &offset);
  const int64_t after = QNTti64::now().t;
  // The offset handed back is the very one used, so tick plus offset gives the result exactly.
  EXPECT_EQ(t.t, tick + offset);
  // The tick clock steps in clock ticks, so the result may lag the wall clock by one.
  EXPECT_GE(t.t, before - 20000);
  EXPECT_LE(t.t, after + 20000);

  const ZoneScope zone("EAT-3");
  int64_t localOffset = 0;
  const QNTti64 local = QNTti64::fromTickLocal(tick, &localOffset);
  EXPECT_EQ(local.t, tick + localOffset);
  // The two offsets are measured at different moments, so the three-hour difference gets a
  // tolerance of one second.
  EXPECT_NEAR(static_cast<double>(localOffset - offset), 3 * 3600e6, 1e6);
}

TEST(QNTti64Clock, BeatsCountFromMidnightAtUtcPlusOne) {
  struct Case {
    int hour, minute, second, microsecond;
    int beats;
  };
  // A beat lasts 86.4 s and the day starts at 23:00 UTC. Midnight UTC is 3600 s later: 3600 / 86.4
  // = 41.67, cut to 41. 23:01:26.4 is exactly 86.4 s in, so beat 1.
  const Case cases[] = {
      {23, 0, 0, 0, 0}, {22, 59, 59, 999999, 999}, {11, 0, 0, 0, 500},
      {0, 0, 0, 0, 41}, {23, 1, 26, 400000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beats);
    EXPECT_EQ(QNTti64::beatsAt(
                  QNTti64(CfromParts(2024, 5, 17, c.hour, c.minute, c.second, c.microsecond))),
              c.beats);
  }
  const int now = QNTti64::beatsNow();
  EXPECT_GE(now, 0);
  EXPECT_LE(now, 999);
}

TEST(QNTti64Clock, BeatChangedUpdatesLast) {
  // -1 is no valid beat, so the first call must report a change.
  int last = -1;
  EXPECT_TRUE(QNTti64::beatChanged(last));
  EXPECT_GE(last, 0);
  const int seen = last;
  const bool changed = QNTti64::beatChanged(last);
  // Within one beat (86.4 s) nothing changes, unless the call crossed into the next.
  EXPECT_EQ(changed, last != seen);
  // The remainder lets beat 999 be followed by 0.
  EXPECT_TRUE(last == seen || last == (seen + 1) % 1000);
}

}  // namespace
