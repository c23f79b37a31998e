// The calendar conversions against python3's datetime over many random times from 1601
// to 9999, in both directions.
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNNti64CfromText.h"
#include "QNFTlib/time/QNNti64conv.h"
#include "QNFTlib/time/QNTti64info.h"
#include "QNFTlib/time/QNTti64parts.h"
#include "support/UnitRoot.h"

namespace {

// Used by both tests, as the number of values sent to python and as the number of rows python must
// print.
constexpr int kSamples = 5000;
constexpr int64_t kFirst = 0;                    // 1601-01-01 00:00:00
constexpr int64_t kLast = 265046774399999999LL;  // 9999-12-31 23:59:59.999999

// getline drops the newline, and a final newline adds no empty entry, so the size of the result
// equals the number of rows printed.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Runs the script from a file under the unit root, with input on its standard input, and returns
// what it prints. A failing exit status is recorded but does not end the test; the callers stop on
// their own check of the row count.
std::string runPython(const qntest::UnitRoot& root, const std::string& script,
                      const std::string& input) {
  root.writeFile("/tmp/check.py", script);
  int status = 0;
  const std::string out =
      qntest::commandOutput({"python3", root.real("/tmp/check.py")}, &status, input);
  EXPECT_EQ(status, 0);
  return out;
}

// What the library says about t, in the shape the python script prints.
std::string describe(QNTti64 t) {
  const QNTti64parts p(t);
  const QNTti64info info(t);
  // Both parts carry the sign of the distance from 1970, which the python script has to imitate.
  const QNTti64sec unix = t.to1970();
  char text[QNTti64parts::kTextSize];
  p.format(text, 11, 6, '?', ' ', ':');
  char line[200];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d wd=%d yd=%d leap=%d unix=%lld.%d %s",
                p.year, p.month, p.day, p.hour, p.minute, p.second, p.microsecond, info.weekday,
                info.dayOfYear, info.leap, static_cast<long long>(unix.seconds), unix.microseconds,
                text);
  return line;
}

// The library's view of a time and python's are compared as whole lines of text, so one comparison
// covers the fields, weekday, day of the year, leap flag, 1970 seconds and formatted text.
TEST(TimeAgainstPython, SplittingRandomTimes) {
  qntest::UnitRoot root;
  // The fixed seed makes a failing sample come up again on the next run.
  std::mt19937_64 random(20240517);
  std::uniform_int_distribution<int64_t> pick(kFirst, kLast);
  std::string input;
  std::vector<QNTti64> times;
  for (int i = 0; i < kSamples; ++i) {
    times.emplace_back(pick(random));
    input += std::to_string(times.back().t) + "\n";
  }
  // Python's // rounds down, so the script divides the absolute value and puts the sign back. For
  // 1.5 seconds before 1970, rel is -1500000, which gives -1 and -500000; a plain // would give -2
  // seconds. The day of the year is reduced by one because the library counts it from 0.
  const std::string script = R"(
import sys, datetime, calendar
base = datetime.datetime(1601, 1, 1)
epoch = datetime.datetime(1970, 1, 1)
for line in sys.stdin:
    t = int(line)
    d = base + datetime.timedelta(microseconds=t)
    rel = (d - epoch) // datetime.timedelta(microseconds=1)
    sec = abs(rel) // 1000000 * (1 if rel >= 0 else -1)
    us = abs(rel) % 1000000 * (1 if rel >= 0 else -1)
    print("%d %d %d %d %d %d %d wd=%d yd=%d leap=%d unix=%d.%d %s" % (d.year, d.month, d.day, d.hour,
          d.minute, d.second, d.microsecond, d.weekday(), d.timetuple().tm_yday - 1,
          1 if calendar.isleap(d.year) else 0, sec, us, d.strftime("%Y-%m-%d %H:%M:%S.%f")))
)";
  const std::vector<std::string> expected = lines(runPython(root, script, input));
  // Must hold before the loop, which pairs input and output by index.
  ASSERT_EQ(expected.size(), times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    ASSERT_EQ(describe(times[i]), expected[i]) << "t=" << times[i].t;
  }
}

// Here python picks the times and prints each one as a count, as parts and as three texts; the
// library must get back to the same count from the parts and from the ISO text.
TEST(TimeAgainstPython, BuildingRandomTimesFromPartsAndText) {
  qntest::UnitRoot root;
  const std::string script = R"(
import random, datetime
random.seed(1601)
base = datetime.datetime(1601, 1, 1)
span = (datetime.datetime(9999, 12, 31, 23, 59, 59, 999999) - base) // datetime.timedelta(microseconds=1)
for _ in range()" + std::to_string(kSamples) +
                             R"():
    d = base + datetime.timedelta(microseconds=random.randint(0, span))
    t = (d - base) // datetime.timedelta(microseconds=1)
    print(t, d.year, d.month, d.day, d.hour, d.minute, d.second, d.microsecond,
          d.strftime("%Y-%m-%d %H:%M:%S.%f"), d.strftime("%d.%m.%Y"), d.strftime("%b %d %Y %I:%M%p"))
)";
  const std::vector<std::string> rows = lines(runPython(root, script, ""));
  ASSERT_EQ(rows.size(), static_cast<size_t>(kSamples));
  for (const std::string& row : rows) {
    // Extraction splits at blanks, so the ISO text arrives as two pieces and the English one as
    // four, which are joined again below.
    std::istringstream in(row);
    long long t;
    int y, mo, d, h, mi, s, us;
    std::string isoDate, isoTime, dotted, monthName, day, year, clock;
    in >> t >> y >> mo >> d >> h >> mi >> s >> us >> isoDate >> isoTime >> dotted >> monthName >>
        day >> year >> clock;
    SCOPED_TRACE(row);
    ASSERT_EQ(QNTti64(QNNti64conv::CfromParts(y, mo, d, h, mi, s, us)).t, t);
    const QNNti64conv::CfromText iso((isoDate + " " + isoTime).c_str());
    ASSERT_EQ(iso.error, 0);
    ASSERT_EQ(iso.time, t);
    // Takes the time of day off the count. For 08:03:09.25 that is 28989 seconds and 250000
    // microseconds. The 64-bit operand keeps the product from overflowing an int.
    const int64_t midnight = t - ((int64_t{h} * 60 + mi) * 60 + s) * 1000000 - us;
    // The dotted text has no time of day, so it must give midnight.
    const QNNti64conv::CfromText german(dotted.c_str());
    ASSERT_EQ(german.time, midnight);
    const QNNti64conv::CfromText english(
        (monthName + " " + day + " " + year + " " + clock).c_str());
    ASSERT_EQ(english.error, 0);
    // The English clock stops at minutes, so seconds and microseconds are missing from the
    // expected value.
    ASSERT_EQ(english.time, midnight + (int64_t{h} * 60 + mi) * 60000000);
  }
}

}  // namespace
