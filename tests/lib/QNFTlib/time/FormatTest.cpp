/*
 * Checks how points in time and durations are turned into text under a set of flag bits. Tables
 * pair flags, fraction digits and separators with the exact text expected. The text goes into the
 * caller's buffer, or into one kept per thread when none is given, and further tests cover the cut
 * at the buffer's end and the separation between threads.
 */
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNNdt64conv.h"
#include "QNFTlib/time/QNNti64conv.h"
#include "QNFTlib/time/QNTdt64parts.h"
#include "QNFTlib/time/QNTti64parts.h"

namespace {

// Goes through the 64-bit time, so the fields are those the conversion computes and not the
// arguments copied.
QNTti64parts partsOf(int y, int mo, int d, int h, int mi, int s, int us) {
  return QNTti64parts(QNTti64(QNNti64conv::CfromParts(y, mo, d, h, mi, s, us)));
}

struct FormatCase {
  QNTti64parts parts;
  uint32_t flags;
  int fracDigits;
  char dateSep;
  const char* expected;
};

TEST(QNTti64partsFormat, FormsOfTheFlags) {
  const QNTti64parts morning = partsOf(2024, 5, 17, 8, 3, 9, 250000);
  const QNTti64parts evening = partsOf(2024, 5, 17, 20, 3, 9, 0);
  const QNTti64parts midnight = partsOf(2024, 5, 7, 0, 30, 8, 0);
  const QNTti64parts noon = partsOf(2024, 5, 17, 12, 5, 0, 0);
  // The low two bits choose the date form: 1 month first, 2 day first, 3 year first. 4 alone gives
  // hours and minutes, 8 adds seconds, and 12 gives minutes and seconds. 0x40 shortens the year,
  // 0x80 drops leading zeros and 0x100 uses the 12-hour clock, where hour 0 becomes 12am. A date
  // separator of '?' keeps the form's own sign, and 0 leaves it out. More than six fraction digits
  // are cut to six.
  const FormatCase cases[] = {
      {morning, 11, 3, '?', "2024-05-17 08:03:09.250"},
      {morning, 11, 0, '?', "2024-05-17 08:03:09"},
      {morning, 11, 6, '?', "2024-05-17 08:03:09.250000"},
      {morning, 11, 9, '?', "2024-05-17 08:03:09.250000"},
      {morning, 1, 3, '?', "05/17/2024"},
      {morning, 2, 3, '?', "17.05.2024"},
      {morning, 3, 3, '/', "2024/05/17"},
      {morning, 3, 3, 0, "20240517"},
      {morning, 0x42, 0, '?', "17.05.24"},
      {morning, 0x8B, 1, '?', "2024-5-17 8:3:9.2"},
      {morning, 4, 3, '?', "08:03"},
      {morning, 12, 3, '?', "03:09"},
      {morning, 0x2B, 3, '?', "2024-05-17 08 03 09 250"},   // odd second: separators blink off
      {midnight, 0x2B, 3, '?', "2024-05-07 00:30:08.000"},  // even second
      {evening, 0x104, 3, '?', "08:03pm"},
      {midnight, 0x104, 3, '?', "12:30am"},
      {noon, 0x104, 3, '?', "12:05pm"},
      {morning, 0x108, 0, '?', "08:03:09am"},
      {morning, 0x1C4, 0, '?', "8:3am"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.expected);
    char buffer[QNTti64parts::kTextSize];
    EXPECT_EQ(c.parts.format(buffer, c.flags, c.fracDigits, c.dateSep, ' ', ':'), buffer);
    EXPECT_STREQ(buffer, c.expected);
  }
}

TEST(QNTti64partsFormat, SeparatorsAreTheCallersChoice) {
  const QNTti64parts p = partsOf(2024, 5, 17, 8, 3, 9, 250000);
  char buffer[QNTti64parts::kTextSize];
  EXPECT_STREQ(p.format(buffer, 11, 3, '.', 'T', '-'), "2024.05.17T08-03-09.250");
  EXPECT_STREQ(p.format(buffer, 11, 0, '?', 0, 0), "2024-05-17080309");
  // Blinking needs a time separator.
  EXPECT_STREQ(p.format(buffer, 0x28, 3, '?', ' ', 0), "080309.250");
}

TEST(QNTti64partsFormat, OutOfRangePartsAreCutToTheBuffer) {
  QNTti64parts p;
  p.year = -2147483647;
  // The longest possible numbers make the text exceed the buffer.
  p.month = p.day = p.hour = p.minute = p.second = -2147483647;
  p.microsecond = -2147483647;
  char buffer[QNTti64parts::kTextSize + 8];
  std::memset(buffer, 'z', sizeof buffer);
  p.format(buffer, 0x10B, 6, '?', ' ', ':');
  // The text fills the buffer up to its terminator, and the first of the spare bytes behind it
  // keeps its filler.
  EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(QNTti64parts::kTextSize - 1));
  EXPECT_EQ(buffer[QNTti64parts::kTextSize], 'z');
}

TEST(QNTti64partsFormat, WithoutBufferEachThreadHasItsOwnText) {
  // Two threads format different times without a buffer; each must always read back its
  // own text.
  auto worker = [](int year, std::string* failure) {
    const QNTti64parts p = partsOf(year, 1, 1, 0, 0, 0, 0);
    const std::string expected = std::to_string(year) + "-01-01";
    // Many rounds make it likely that the threads overlap, so a shared buffer would show the other
    // one's year.
    for (int i = 0; i < 20000; ++i) {
      const char* text = p.format(nullptr, 3, 0, '?', ' ', ':');
      if (expected != text) {
        *failure = text;
        return;
      }
    }
  };
  // Each thread writes only its own string, and both are read after the joins, so no lock is
  // needed.
  std::string failureA, failureB;
  std::thread a(worker, 2001, &failureA);
  std::thread b(worker, 2002, &failureB);
  a.join();
  b.join();
  EXPECT_EQ(failureA, "");
  EXPECT_EQ(failureB, "");
  // Durations share the thread's buffer with times: the next call overwrites it.
  const char* first = partsOf(2001, 1, 1, 0, 0, 0, 0).format(nullptr, 3, 0, '?', ' ', ':');
  const char* second = QNTdt64parts(QNTdt64(1000000)).formatDuration(nullptr, 0, 0, ':', '.');
  // Equal pointers prove the sharing, so a caller must copy the first text before it formats
  // again.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "1");
}

struct DurationCase {
  QNTdt64 d;
  uint32_t flags;
  int fracDigits;
  const char* expected;
};

TEST(QNTdt64partsFormat, FormsOfTheFlags) {
  const QNTdt64 twoHours = QNNdt64conv::CfromHMS(0, 2, 3, 4, 500000);
  const QNTdt64 dayAndHour = QNNdt64conv::CfromHMS(1, 1, 0, 0, 0);
  // Without a unit flag the text starts at the largest unit that is not zero. 0x1000 counts all in
  // seconds (2 * 3600 + 3 * 60 + 4 = 7384), 0x2000 in minutes and seconds (2 * 60 + 3 = 123),
  // 0x4000 starts at hours and 0x8000 at days. The sign belongs to the leading number, so -90
  // minutes with a leading day of 0 prints without it.
  const DurationCase cases[] = {
      {twoHours, 11, 3, "2:03:04.500"},
      {twoHours, 0x10000, 3, "2:03:04.500"},
      {twoHours, 0x8000, 3, "0-02:03:04.500"},
      {twoHours, 0x1000, 3, "7384.500"},
      {twoHours, 0x2000, 0, "123:04"},
      {twoHours, 0x4000, 1, "2:03:04.5"},
      {twoHours, 0x4080, 0, "2:3:4"},
      {dayAndHour, 0, 0, "1-01:00:00"},
      {dayAndHour, 0x2000, 0, "1500:00"},
      {dayAndHour, 0x1000, 0, "90000"},
      {QNTdt64(-500000), 0, 3, "0.500"},  // the sign of a zero leading number is lost
      {QNTdt64(-90 * 60000000LL), 0, 3, "-1:30:00.000"},
      {QNTdt64(-90 * 60000000LL), 0x8000, 0, "0-01:30:00"},
      {QNTdt64(-90 * 60000000LL), 0x1000, 0, "-5400"},
      {QNTdt64(45000000), 0, 3, "45.000"},
      {QNTdt64(5 * 60000000LL), 0, 3, "5:00.000"},
      {QNTdt64(INT64_MIN), 0x1000, 0, "-9223372036854"},
  };
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(c.expected);
    char buffer[QNTdt64parts::kTextSize];
    EXPECT_EQ(QNTdt64parts(c.d).formatDuration(buffer, c.flags, c.fracDigits, ':', '.'), buffer);
    EXPECT_STREQ(buffer, c.expected);
  }
}

}  // namespace
