/*
 * Checks a scanner that reads command-line words by a format string of keyword and type pairs and
 * stores what it finds through output pointers. Each test builds an argument vector with Args,
 * hands its count and pointers to a QNTargScan with a flag for case-sensitive matching, and
 * compares the return code, the outputs and, in several tests, the mark kept for each argument.
 * The marks belong to the scanner object and outlast a scan, so a test that needs unused arguments
 * constructs a new scanner.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/args/QNTargScan.h"
#include "QNFTlib/args/QNTargsErrors.h"
#include "QNFTlib/strings/QNTastr.h"

namespace {

using namespace QNNargsError;

// Builds argv from a program name and the arguments.
struct Args {
  // The pointers are taken only after the program name is inserted at the front, because that
  // insert shifts or reallocates the strings and would leave earlier c_str() pointers dangling.
  explicit Args(std::vector<std::string> words) : texts(std::move(words)) {
    texts.insert(texts.begin(), "selftest");
    for (const std::string& t : texts) argv.push_back(t.c_str());
  }
  int argc() const { return static_cast<int>(argv.size()); }
  std::vector<std::string> texts;
  // Points into texts, so texts must not change after construction, and a copy of Args would still
  // point at the strings of the original.
  std::vector<const char*> argv;
};

TEST(QNTargScan, PresenceFlagsOfTheSelfTest) {
  Args a({"run"});
  QNTargScan scan(a.argc(), a.argv.data(), false);
  // Each output starts as the opposite of its expected value, so a scan that left one untouched
  // would fail.
  bool nomicboost = false, run = true, nokeypad = false, noanalog = false;
  // %P is the inverse of %p: it stores true for an absent keyword. Only "run" is on the command
  // line, so run turns false and the other three turn true.
  ASSERT_EQ(scan.scan("nomicboost%P run%P nokeypad%P noanalog%P", &nomicboost, &run, &nokeypad,
                      &noanalog),
            0);
  EXPECT_TRUE(nomicboost);
  EXPECT_FALSE(run);
  EXPECT_TRUE(nokeypad);
  EXPECT_TRUE(noanalog);
  EXPECT_EQ(scan.mark(0), 3);  // three keywords not found
  EXPECT_EQ(scan.mark(1), QNTargScan::kKeyword);
}

TEST(QNTargScan, KeywordMatchesAnArgumentThatBeginsWithIt) {
  Args a({"RunFast"});
  bool run = false;
  // Only the length of the keyword is compared, so "run" matches the first three letters of
  // "RunFast" when case is ignored.
  EXPECT_EQ(QNTargScan(a.argc(), a.argv.data(), false).scan("run%p", &run), 0);
  EXPECT_TRUE(run);
  run = false;
  EXPECT_EQ(QNTargScan(a.argc(), a.argv.data(), true).scan("run%p", &run), 0);
  EXPECT_FALSE(run);  // case-sensitive: "Run" is not "run"
}

struct NumberCase {
  const char* value;
  bool stored;
  int32_t expected;
};

TEST(QNTargScan, ThirtyTwoBitValues) {
  // The prefix selects the base, so 0x10 is 16 and 010 is octal 8. The whole word has to be a
  // number that fits 32 signed bits: 12ab is refused, and so is 0x100000000, which would become 0
  // if it were merely cut.
  const NumberCase cases[] = {
      {"0x10", true, 16},
      {"010", true, 8},
      {"-42", true, -42},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"0x100000000", false, 0},
      {"12ab", false, 0},
      {"", false, 0},
      {"0x", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.value);
    Args a({"level", c.value});
    QNTargScan scan(a.argc(), a.argv.data(), false);
    // The word after the target shows that exactly 32 bits are written.
    struct {
      // No stored row expects 7, so finding 7 afterwards proves that a refused value wrote
      // nothing.
      int32_t value = 7;
      int32_t guard = 0x5A5A5A5A;
    } out;
    bool present = !c.stored;
    // The doubled percent sign takes a second output, a bool that tells whether a value was
    // stored. A bad value then still returns 0.
    ASSERT_EQ(scan.scan("level%%l", &out.value, &present), 0);
    EXPECT_EQ(out.value, c.stored ? c.expected : 7);
    EXPECT_EQ(out.guard, 0x5A5A5A5A);
    EXPECT_EQ(present, c.stored);
    // A value that is no number stays free for other keywords.
    EXPECT_EQ(scan.mark(2), c.stored ? QNTargScan::kValue : QNTargScan::kUnused);
  }
}

TEST(QNTargScan, SixtyFourBitValues) {
  const struct {
    const char* value;
    bool stored;
    long long expected;
  } cases[] = {
      {"0x7fffffffffffffff", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
      {"4294967296", true, 4294967296LL},      {"0777", true, 511},
      {"9223372036854775808", false, 0},       {"5 ", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Args a({"size", c.value});
    long long out = -1;
    bool present = false;
    // %%L writes a long long. 9223372036854775808 is one above INT64_MAX and is refused, as is "5
    // " for its trailing blank.
    ASSERT_EQ(QNTargScan(a.argc(), a.argv.data(), false).scan("size%%L", &out, &present), 0);
    EXPECT_EQ(out, c.stored ? c.expected : -1);
    EXPECT_EQ(present, c.stored);
  }
}

TEST(QNTargScan, TextValuesAndAbsentKeywordsLeaveOutputs) {
  Args a({"gain", "12", "name", "Studio 3"});
  QNTargScan scan(a.argc(), a.argv.data(), false);
  QNTastr name("old");
  QNTastr missing("kept");
  int32_t gain = 0;
  int32_t other = 99;
  bool otherPresent = true;
  ASSERT_EQ(
      scan.scan("name%s\tgain%l\nother%%l absent%s", &name, &gain, &other, &otherPresent, &missing),
      0);
  EXPECT_STREQ(name.text(), "Studio 3");
  EXPECT_EQ(gain, 12);
  EXPECT_EQ(other, 99);
  EXPECT_FALSE(otherPresent);
  EXPECT_STREQ(missing.text(), "kept");
  // Entry 0 counts the keywords not found, here "other" and "absent".
  EXPECT_EQ(scan.mark(0), 2);
}

TEST(QNTargScan, AnArgumentIsNeverTakenTwice) {
  Args a({"level", "5", "levels"});
  QNTargScan scan(a.argc(), a.argv.data(), false);
  int32_t level = 0;
  ASSERT_EQ(scan.scan("level%l", &level), 0);
  EXPECT_EQ(level, 5);
  bool again = false;
  // "levels" also begins with the keyword and is still free, but the search reports the used
  // "level" instead of going on to it.
  EXPECT_EQ(scan.scan("level%p", &again), kUsedTwice);  // marks persist across scans
  Args b({"gain", "mode", "mode"});
  QNTargScan second(b.argc(), b.argv.data(), false);
  QNTastr gain;
  bool mode = false;
  EXPECT_EQ(second.scan("gain%s mode%p", &gain, &mode), kUsedTwice);  // "mode" became gain's value
  EXPECT_STREQ(gain.text(), "mode");
}

TEST(QNTargScan, FormatAndArgumentErrors) {
  Args a({"level", "7"});
  const char* withNull[] = {"selftest", nullptr};
  int32_t v = 0;
  bool b = false;
  // "level%%" still lacks a type letter after the presence marker. A format that is empty or only
  // blanks has no items and succeeds.
  const struct {
    const char* format;
    int expected;
  } cases[] = {
      {"%l", kItemPercent},
      {"lev el%l", kKeywordBlank},
      {"level%x", kBadType},
      {"level", kBadType},
      {"level%", kBadType},
      {"level%%", kBadType},
      {"", 0},
      {" \t\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    QNTargScan scan(a.argc(), a.argv.data(), false);
    EXPECT_EQ(scan.scan(c.format, &v, &b), c.expected);
  }
  EXPECT_EQ(QNTargScan(a.argc(), a.argv.data(), false).scan(nullptr), kInvalid);
  EXPECT_EQ(QNTargScan(-1, a.argv.data(), false).scan("level%l", &v), kInvalid);
  EXPECT_EQ(QNTargScan(1, nullptr, false).scan("level%l", &v), kInvalid);
  // The count promises a second argument, but its pointer is null.
  EXPECT_EQ(QNTargScan(2, withNull, false).scan("level%l", &v), kNullArgument);
  Args last({"level"});
  EXPECT_EQ(QNTargScan(last.argc(), last.argv.data(), false).scan("level%l", &v), kValueMissing);
}

TEST(QNTargScan, OutputsBeforeAFailingItemAreStored) {
  Args a({"gain", "3", "run"});
  int32_t gain = 0;
  bool run = false;
  // Items are handled from left to right and stored at once, with no rollback, so a caller cannot
  // take an error to mean that its outputs are unchanged.
  EXPECT_EQ(QNTargScan(a.argc(), a.argv.data(), false).scan("gain%l run%p bad%q", &gain, &run),
            kBadType);
  EXPECT_EQ(gain, 3);
  EXPECT_TRUE(run);
}

TEST(QNTargScan, ProgramNameIsNeverMatchedAndEmptyCommandLinesWork) {
  const char* argv[] = {"selftest"};
  bool self = true;
  EXPECT_EQ(QNTargScan(1, argv, false).scan("selftest%p", &self), 0);
  EXPECT_FALSE(self);
  bool any = true;
  // A count of 0 is accepted, unlike -1, and %p still writes false.
  EXPECT_EQ(QNTargScan(0, argv, false).scan("any%p", &any), 0);
  EXPECT_FALSE(any);
}

TEST(QNTargScan, VscanTakesTheOutputList) {
  Args a({"level", "0x10"});
  int32_t level = 0;
  // One pointer per output, in the order in which scan would take them as arguments.
  void* outputs[] = {&level};
  EXPECT_EQ(QNTargScan(a.argc(), a.argv.data(), false).vscan("level%l", outputs), 0);
  EXPECT_EQ(level, 16);
}

}  // namespace
