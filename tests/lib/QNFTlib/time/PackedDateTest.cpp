/*
 * Checks a date and time packed into one 32-bit word with a resolution of one minute and one flag
 * bit. The tests go from the bit layout through construction, parsing and setters to conversions,
 * names, formatting and stepping. Many compare the formatted text, so a fault in format can show
 * up in tests of other methods. Error codes are negative, and several calls store the value they
 * report as wrong, so tests look at the word as well as at the result. Conversions are also
 * compared with Python's datetime over random times.
 */
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNTpackedDate.h"
#include "QNFTlib/time/QNTtimeCodes.h"
#include "support/UnitRoot.h"

namespace {

using namespace QNNtimeCode;

// 0x87 gives the year-first date with the time, but does not show the flag bit, which tests must
// check separately.
std::string iso(const QNTpackedDate& d) { return d.format(0x87).text(); }

QNTpackedDate dateOf(const char* text) {
  QNTpackedDate d;
  const int rc = d.parseDate(text);
  // A positive result is the number of characters read. A failure is reported, but the date is
  // still returned and the test goes on.
  EXPECT_GT(rc, 0) << text;
  return d;
}

TEST(QNTpackedDate, LayoutOfTheWord) {
  QNTpackedDate d(2024, 5, 17, 8, 30);
  ASSERT_EQ(d.setTime(8, 30, 1), 0);
  // From the top: the year minus 1900, month, day, hour, minute and flag. 2024 is stored as 124.
  // With the larger units in the higher bits, comparing two words compares their times.
  EXPECT_EQ(d.raw(), (124u << 21) | (5u << 17) | (17u << 12) | (8u << 7) | (30u << 1) | 1u);
  EXPECT_EQ(d.year(), 2024);
  EXPECT_EQ(d.month(), 5);
  EXPECT_EQ(d.day(), 17);
  EXPECT_EQ(d.hhmm(), 830);
  EXPECT_EQ(d.flag(), 1);
}

TEST(QNTpackedDate, ConstructorKeepsOnlyValidParts) {
  struct Case {
    int y, mo, d, h, mi;
    const char* expected;
  };
  // A day within 1-31 that the month does not have, such as 30 February, is kept but the time is
  // dropped. A bad hour or minute also leaves the time at 00:00. 3947 is the last year, as the 11
  // bits for it hold up to 2047 and 1900 + 2047 = 3947.
  const Case cases[] = {
      {2024, 5, 17, 8, 30, "2024-05-17 08:30"},   {2024, 2, 30, 8, 30, "2024-02-30 00:00"},
      {2024, 5, 17, 24, 0, "2024-05-17 00:00"},   {2024, 5, 17, 8, 60, "2024-05-17 00:00"},
      {2024, 5, 17, -1, 0, "2024-05-17 00:00"},   {1900, 1, 1, 0, 1, "1900-01-01 00:01"},
      {3947, 12, 31, 23, 59, "3947-12-31 23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(iso(QNTpackedDate(c.y, c.mo, c.d, c.h, c.mi)), c.expected);
  }
  // A year, month or day outside its plain range leaves the whole word 0.
  EXPECT_EQ(QNTpackedDate(1899, 12, 31).raw(), 0u);
  EXPECT_EQ(QNTpackedDate(3948, 1, 1).raw(), 0u);
  EXPECT_EQ(QNTpackedDate(2024, 13, 1).raw(), 0u);
  EXPECT_EQ(QNTpackedDate(2024, 1, 32).raw(), 0u);
}

TEST(QNTpackedDate, ParseDateForms) {
  struct Case {
    const char* text;
    int result;
  };
  // The result counts leading blanks and the date itself, but not what follows: two blanks and ten
  // characters give 12. Month names are matched in either case, and the form with a name accepts a
  // letter right after the year.
  const Case cases[] = {
      {"17.05.2024", 10},  {"05/17/2024", 10},         {"2024-05-17", 10},   {"May 17 2024", 11},
      {"may-17 2024", 11}, {"  2024-05-17 08:30", 12}, {"May 17 2024x", 11}, {"MAY  17 2024", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Start from another date with a time set, to show that parsing replaces only the date.
    QNTpackedDate d(2000, 1, 1, 8, 30);
    EXPECT_EQ(d.parseDate(c.text), c.result);
    EXPECT_EQ(iso(d), "2024-05-17 08:30");  // the time stays
  }
  EXPECT_EQ(iso(dateOf("Jan  5 2024")), "2024-01-05 00:00");
}

TEST(QNTpackedDate, ParseDateErrors) {
  struct Case {
    const char* text;
    int result;
  };
  // A numeric date must use the same separator twice and must not run into a letter. A year too
  // long for an integer is reported as a bad year and does not wrap round to a valid one. Month
  // names are English, so Mai is not recognised.
  const Case cases[] = {
      {"2024-02-30", kDateDay},
      {"2024-05-17x", kDateBadSeparator},
      {"1899-12-31", kDateYear},
      {"17-05.2024", kDateBadSeparator},
      {"2024-13-01", kDateMonth},
      {"2024-05-32", kDateDay},
      {"2024-05-00", kDateDay},
      {"2024-05-", kDateNoNumber},
      {"2024--17", kDateNoNumber},
      {"2024:05:17", kDateBadSeparator},
      {"Mai 17 2024", kDateBadSeparator},
      {"May 17", kDateBadSeparator},
      {"May 17 ", kDateNoNumber},
      {"May 0 2024", kDateDay},
      {"", kDateBadSeparator},
      {nullptr, kDateBadSeparator},
      {"99999999999-01-01", kDateYear},
      {"Feb 30 2023", kDateDay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    QNTpackedDate d;
    EXPECT_EQ(d.parseDate(c.text), c.result);
  }
  QNTpackedDate d;
  // 30 February is reported and stored all the same, so callers must test the result and not the
  // fields.
  EXPECT_EQ(d.parseDate("2024-02-30"), kDateDay);
  EXPECT_EQ(d.year(), 2024);
  EXPECT_EQ(d.month(), 2);
  EXPECT_EQ(d.day(), 30);
}

TEST(QNTpackedDate, MonthNameAtTheEndOfTheTextIsAnError) {
  for (const char* text : {"May", "Ma", "M", "Dec "}) {
    SCOPED_TRACE(text);
    // A buffer of exactly the text's size, so that a read past its end shows under ASan.
    std::unique_ptr<char[]> copy(new char[std::strlen(text) + 1]);
    std::memcpy(copy.get(), text, std::strlen(text) + 1);
    QNTpackedDate d;
    EXPECT_LT(d.parseDate(copy.get()), 0);
    // Text that ends before the date is complete leaves the word as it was.
    EXPECT_EQ(d.raw(), 0u);
  }
  QNTpackedDate d;
  EXPECT_EQ(d.parseDate("May"), kDateNoNumber);
}

TEST(QNTpackedDate, ParseTime) {
  struct Case {
    const char* text;
    int result;
    const char* time;
    int flag;
  };
  // The result is one more than the characters read up to the minute, so "08:30" gives 6. Seconds
  // are left unread. A failed parse keeps the old 11:11, but a leading * sets the flag even when
  // no time follows.
  const Case cases[] = {
      {"*08:30", 7, "08:30", 1},
      {"08:30", 6, "08:30", 0},
      {"8:30:15", 5, "08:30", 0},
      {" 08:30 x", 7, "08:30", 0},
      {"23:59", 6, "23:59", 0},
      {"24:00", kDateHour, "11:11", 0},
      {"08:60", kDateMinute, "11:11", 0},
      {"08-30", kDateBadSeparator, "11:11", 0},
      {":30", kDateNoNumber, "11:11", 0},
      {"08:", kDateNoNumber, "11:11", 0},
      {"08:30x", kDateBadSeparator, "11:11", 0},
      {"*", kDateNoNumber, "11:11", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QNTpackedDate d(2024, 5, 17, 11, 11);
    EXPECT_EQ(d.parseTime(c.text), c.result);
    // With the marker flag the text starts with * or a blank, which the + 1 skips. Without it, a
    // set flag would turn the time into blanks.
    EXPECT_EQ(d.format(QNTpackedDate::kTime | QNTpackedDate::kMarker).text() + 1,
              std::string(c.time));
    EXPECT_EQ(d.flag(), c.flag);
    EXPECT_EQ(d.day(), 17);
  }
}

TEST(QNTpackedDate, SettersAndTheirCodes) {
  QNTpackedDate d(2024, 5, 17, 8, 30);
  EXPECT_EQ(d.setDate(1899, 1, 1), kDateYear);
  EXPECT_EQ(d.setDate(2024, 0, 1), kDateMonth);
  EXPECT_EQ(d.setDate(2024, 1, 32), kDateDay);
  // The three rejected dates left the word unchanged.
  EXPECT_EQ(iso(d), "2024-05-17 08:30");
  // 2023 is no leap year. As in parsing, a day that only this month lacks is stored and reported.
  EXPECT_EQ(d.setDate(2023, 2, 29), kDateDay);
  EXPECT_EQ(iso(d), "2023-02-29 08:30");
  EXPECT_EQ(d.setDate(2024, 2, 29), 0);

  EXPECT_EQ(d.setTime(24, 0, 0), kDateHour);
  EXPECT_EQ(d.setTime(-1, 0, 0), kDateHour);
  EXPECT_EQ(d.setTime(0, 60, 0), kDateMinute);
  EXPECT_EQ(d.setTime(0, -1, 0), kDateMinute);
  EXPECT_EQ(iso(d), "2024-02-29 08:30");
  EXPECT_EQ(d.setTime(23, 59, 3), 0);
  // The argument 3 ends as 1, because the flag has a single bit and must not spill into the
  // minute.
  EXPECT_EQ(d.flag(), 1);

  struct Hours {
    double hours;
    int result;
    int hhmm;
  };
  // The fraction is cut to whole minutes: 23.999 * 60 = 1439.94 gives 1439, which is 23:59 and not
  // 24:00. NAN fails every ordinary comparison, so it needs a case of its own.
  const Hours cases[] = {{8.5, 0, 830},      {23.999, 0, 2359},    {0, 0, 0},
                         {24, kDateHour, 0}, {-0.1, kDateHour, 0}, {NAN, kDateHour, 0}};
  for (const Hours& c : cases) {
    SCOPED_TRACE(c.hours);
    QNTpackedDate t(2024, 5, 17);
    EXPECT_EQ(t.setTime(c.hours), c.result);
    EXPECT_EQ(t.hhmm(), c.hhmm);
  }
}

TEST(QNTpackedDate, SetRawAndValidation) {
  QNTpackedDate d;
  EXPECT_EQ(d.setRaw(0), 0);
  // setRaw accepts 0 as the empty value, while validateDate gives it a code of its own.
  EXPECT_EQ(d.validateDate(), kDateEmpty);
  const uint32_t may17 = (124u << 21) | (5u << 17) | (17u << 12);
  EXPECT_EQ(d.setRaw(may17 | (8u << 7) | (30u << 1)), 0);
  // Clearing the five day bits gives day 0; the next line puts 13 into the month bits in the same
  // way.
  EXPECT_EQ(d.setRaw(may17 & ~(31u << 12)), kDateDay);
  EXPECT_EQ(d.setRaw((may17 & ~(15u << 17)) | (13u << 17)), kDateMonth);
  EXPECT_EQ(d.setRaw((124u << 21) | (2u << 17) | (30u << 12)), kDateDay);
  EXPECT_EQ(d.setRaw(may17 | (24u << 7)), kDateHour);
  EXPECT_EQ(d.validateTime(), kDateHour);
  EXPECT_EQ(d.setRaw(may17 | (60u << 1)), kDateMinute);
  EXPECT_EQ(d.validateTime(), kDateMinute);
  EXPECT_EQ(d.raw(), may17 | (60u << 1));  // stored even when reported
}

TEST(QNTpackedDate, UnixSecondsAndJulianDays) {
  EXPECT_EQ(QNTpackedDate(1970, 1, 1).toUnix(), 0);
  EXPECT_EQ(QNTpackedDate(1970, 1, 1).julianDay(), 2440588);
  // 19860 days * 86400 + 8.5 h * 3600 = 1715934600, so the fields are taken as UTC.
  EXPECT_EQ(QNTpackedDate(2024, 5, 17, 8, 30).toUnix(), 1715934600);
  struct Case {
    int64_t seconds;
    int offset;
    const char* expected;
  };
  // The offset is in minutes. Seconds are rounded down to the minute also before 1970, so -1 and
  // -60 both fall into 23:59 and -61 into 23:58.
  const Case cases[] = {
      {0, 60, "1970-01-01 01:00"},
      {1715934600, 0, "2024-05-17 08:30"},
      {1715934600, -600, "2024-05-16 22:30"},
      {-1, 0, "1969-12-31 23:59"},
      {-60, 0, "1969-12-31 23:59"},
      {-61, 0, "1969-12-31 23:58"},
      {-86400, 0, "1969-12-31 00:00"},
      {-2208988800LL, 0, "1900-01-01 00:00"},
      {0, -1, "1969-12-31 23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    QNTpackedDate d(2000, 1, 1);
    // Set a time and the flag first, to show that the conversion overwrites both.
    d.setTime(1, 1, 1);
    d.setFromUnix(c.seconds, c.offset);
    EXPECT_EQ(iso(d), c.expected);
    EXPECT_EQ(d.flag(), 0);
  }
  QNTpackedDate j(2024, 5, 17, 8, 30);
  // Setting a Julian day changes the date and keeps 08:30.
  j.setFromJulianDay(2440588);
  EXPECT_EQ(iso(j), "1970-01-01 08:30");
}

TEST(QNTpackedDate, AgainstPythonOverRandomSeconds) {
  qntest::UnitRoot root;
  // A fixed seed repeats the same times in each run, so a failure can be reproduced.
  std::mt19937_64 random(3947);
  std::uniform_int_distribution<int64_t> seconds(-2208988800LL, 62000000000LL);  // 1900 to 3934
  // The offsets reach one day either way, so many results fall on another date than the UTC one.
  std::uniform_int_distribution<int> offset(-1440, 1440);
  std::ostringstream input;
  std::vector<std::string> ours;
  for (int i = 0; i < 3000; ++i) {
    const int64_t s = seconds(random);
    const int o = offset(random);
    QNTpackedDate d;
    d.setFromUnix(s, o);
    input << s << " " << o << "\n";
    // The order and the single blanks must match the print call in the script, as whole lines are
    // compared.
    ours.push_back(iso(d) + " " + std::to_string(d.weekday()) + " " +
                   std::to_string(d.dayOfYear()) + " " + std::to_string(d.toUnix()) + " " +
                   (d.weekdayName(false).text() + std::string(" ")) +
                   std::to_string(d.daysInMonth()));
  }
  root.writeFile("/tmp/in.txt", input.str());
  // The script sets the seconds to 0 before it computes the Unix time, because the packed word has
  // no seconds. Its weekday names are spelled out so that they do not depend on the locale.
  root.writeFile("/tmp/check.py", R"(
import sys, datetime, calendar
names = ["Mon", "Die", "Mit", "Don", "Fre", "Sam", "Son"]
for line in sys.stdin:
    s, o = map(int, line.split())
    d = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=s, minutes=o)
    d = d.replace(second=0)
    unix = (d - datetime.datetime(1970, 1, 1)) // datetime.timedelta(seconds=1)
    print(d.strftime("%Y-%m-%d %H:%M"), d.weekday(), d.timetuple().tm_yday, unix, names[d.weekday()],
          calendar.monthrange(d.year, d.month)[1])
)");
  int status = 0;
  // The command runs outside the test's root, so it needs the real path of the script; the input
  // goes in as text.
  const std::string out = qntest::commandOutput({"python3", root.real("/tmp/check.py")}, &status,
                                                root.readFile("/tmp/in.txt"));
  ASSERT_EQ(status, 0);
  std::istringstream lines(out);
  for (const std::string& expected : ours) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // Stop at the first difference, which would otherwise be followed by thousands of messages if
    // the lines were shifted.
    ASSERT_EQ(expected, line);
  }
}

TEST(QNTpackedDate, QueriesAndComparisons) {
  const QNTpackedDate friday(2024, 5, 17, 8, 30);
  // Weekdays count from Monday as 0, so Friday is 4.
  EXPECT_EQ(friday.weekday(), 4);
  // 31 + 29 + 31 + 30 + 17 = 138, counted from 1.
  EXPECT_EQ(friday.dayOfYear(), 138);
  EXPECT_TRUE(friday.isLeapYear());
  EXPECT_EQ(friday.daysInMonth(), 31);
  EXPECT_EQ(QNTpackedDate(2024, 1, 1).dayOfYear(), 1);
  // The count runs from the object to the argument and is negative when the argument is earlier.
  EXPECT_EQ(QNTpackedDate(2024, 5, 10).daysUntil(friday), 7);
  EXPECT_EQ(friday.daysUntil(QNTpackedDate(2024, 5, 10)), -7);

  const QNTpackedDate earlier(2024, 5, 17, 8, 29);
  EXPECT_EQ(friday.compare(earlier), 1);
  EXPECT_EQ(earlier.compare(friday), -1);
  EXPECT_EQ(friday.compare(friday), 0);
  EXPECT_EQ(friday.compareDate(earlier), 0);
  // The year is ignored, so the 16th of a later year still sorts before the 17th.
  EXPECT_EQ(QNTpackedDate(2023, 5, 17).compareDayMonth(QNTpackedDate(2024, 5, 17)), 0);
  EXPECT_EQ(QNTpackedDate(2025, 5, 16).compareDayMonth(QNTpackedDate(2024, 5, 17)), -1);
  // Year 3947 sets the top bit of the word, so the comparison must be unsigned; as signed numbers
  // the order would be reversed.
  EXPECT_EQ(QNTpackedDate(3947, 1, 1).compare(QNTpackedDate(1900, 12, 31)), 1);
  QNTpackedDate flagged = friday;
  flagged.setTime(8, 30, 1);
  // The flag is the lowest bit and takes part in compare, so equal times with different flags are
  // not equal.
  EXPECT_EQ(flagged.compare(friday), 1);
}

TEST(QNTpackedDate, GermanNamesInAnsiText) {
  const QNTpackedDate march(2024, 3, 17);
  // E4 is the single byte for the umlaut in Windows-1252. The escape ends there, because r is no
  // hex digit.
  EXPECT_STREQ(march.monthName(true).text(), "M\xE4rz");
  EXPECT_STREQ(march.monthName(false).text(), "M\xE4r");
  EXPECT_STREQ(march.weekdayName(true).text(), "Sonntag");
  EXPECT_STREQ(march.weekdayName(false).text(), "Son");
  const char* months[] = {"Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
                          "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  for (int m = 1; m <= 12; ++m)
    EXPECT_STREQ(QNTpackedDate(2024, m, 1).monthName(true).text(), months[m - 1]);
  EXPECT_STREQ(QNTpackedDate(2024, 12, 1).monthName(false).text(), "Dez");
  // The empty word has month 0, which gives an empty name and no read outside the table.
  EXPECT_STREQ(QNTpackedDate().monthName(true).text(), "");
  // Through iconv, the stored name is the Windows-1252 text of "März".
  qntest::UnitRoot root;
  root.writeFile("/tmp/m.txt", march.monthName(true).text());
  EXPECT_EQ(qntest::commandOutput(
                {"iconv", "-f", "WINDOWS-1252", "-t", "UTF-8", root.real("/tmp/m.txt")}),
            "M\xC3\xA4rz");
}

TEST(QNTpackedDate, FormatFlags) {
  QNTpackedDate d(2024, 5, 17, 8, 30);
  struct Case {
    uint32_t flags;
    const char* expected;
  };
  // 1 adds the time, 2 day and month, 4 the year and 8 the weekday, written out in full with 0x10.
  // 0x20 adds a column for the marker, and 0x80 puts the year first. 0x40 changes nothing for
  // 2024; it matters for 1900 below.
  const Case cases[] = {
      {0x86, "2024-05-17"},
      {0x06, "17.05.2024"},
      {0x02, "17.05."},
      {0x0F, "Fre 17.05.2024 08:30"},
      {0x01, "08:30"},
      {0x21, " 08:30"},
      {0x1B, "Freitag 17.05. 08:30"},
      {0x82, "05-17"},
      {0x08, "Fre"},
      {0x00, ""},
      {0x87, "2024-05-17 08:30"},
      {0xC7, "2024-05-17 08:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_STREQ(d.format(c.flags).text(), c.expected);
  }
  d.setTime(8, 30, 1);
  // With the flag set and no marker asked for, the time becomes blanks of the same width, so
  // columns stay aligned.
  EXPECT_STREQ(d.format(0x01).text(), "     ");
  EXPECT_STREQ(d.format(0x21).text(), "*08:30");
  EXPECT_STREQ(d.format(0x07).text(), "17.05.2024      ");
  const QNTpackedDate first(1900, 1, 1, 0, 0);
  // With 0x40 the year 1900 stands for no year and prints as four blanks. In the year-first form
  // its dash is dropped too. Without 0x40 it prints as an ordinary year.
  EXPECT_STREQ(first.format(0x46).text(), "01.01.    ");
  EXPECT_STREQ(first.format(0xC6).text(), "    01-01");
  EXPECT_STREQ(first.format(0xC7).text(), "    01-01 00:00");
  EXPECT_STREQ(first.format(0x86).text(), "1900-01-01");
}

TEST(QNTpackedDate, Stepping) {
  struct Case {
    const char* start;
    bool forward;
    int unit;
    const char* expected;
  };
  // Unit 0 goes to the first of a month: back from 15 January gives 1 January, and only from there
  // 1 December. Unit 1 moves one day. Unit 2 goes to the full hour and 3 to the next or previous
  // ten minutes; 4 moves an hour and keeps the minutes. These three wrap within the day and leave
  // the date alone, so 23:55 becomes 00:00 of the same date. Other units do nothing, and steps
  // beyond 1900 or 3947 are ignored.
  const Case cases[] = {
      {"2024-12-15 08:30", true, 0, "2025-01-01 08:30"},
      {"2024-01-31 08:30", true, 0, "2024-02-01 08:30"},
      {"2024-01-15 08:30", false, 0, "2024-01-01 08:30"},
      {"2024-01-01 08:30", false, 0, "2023-12-01 08:30"},
      {"2024-12-31 08:30", true, 1, "2025-01-01 08:30"},
      {"2024-02-28 08:30", true, 1, "2024-02-29 08:30"},
      {"2024-03-01 08:30", false, 1, "2024-02-29 08:30"},
      {"2024-01-01 08:30", false, 1, "2023-12-31 08:30"},
      {"2024-05-17 23:15", true, 2, "2024-05-17 00:00"},
      {"2024-05-17 08:15", true, 2, "2024-05-17 09:00"},
      {"2024-05-17 08:15", false, 2, "2024-05-17 08:00"},
      {"2024-05-17 08:00", false, 2, "2024-05-17 07:00"},
      {"2024-05-17 00:00", false, 2, "2024-05-17 23:00"},
      {"2024-05-17 08:35", true, 3, "2024-05-17 08:40"},
      {"2024-05-17 08:50", true, 3, "2024-05-17 09:00"},
      {"2024-05-17 23:55", true, 3, "2024-05-17 00:00"},
      {"2024-05-17 08:35", false, 3, "2024-05-17 08:30"},
      {"2024-05-17 08:30", false, 3, "2024-05-17 08:20"},
      {"2024-05-17 08:00", false, 3, "2024-05-17 07:50"},
      {"2024-05-17 00:00", false, 3, "2024-05-17 23:50"},
      {"2024-05-17 23:35", true, 4, "2024-05-17 00:35"},
      {"2024-05-17 00:35", false, 4, "2024-05-17 23:35"},
      {"2024-05-17 08:35", true, 5, "2024-05-17 08:35"},
      {"2024-05-17 08:35", false, -1, "2024-05-17 08:35"},
      {"3947-12-31 08:35", true, 1, "3947-12-31 08:35"},
      {"1900-01-01 08:35", false, 1, "1900-01-01 08:35"},
      {"3947-12-31 08:35", true, 0, "3947-12-31 08:35"},
      {"1900-01-01 08:35", false, 0, "1900-01-01 08:35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.forward ? " +" : " -") << c.unit);
    QNTpackedDate d = dateOf(c.start);
    // The date takes ten characters, and parseTime skips the blank that follows.
    ASSERT_GT(d.parseTime(c.start + 10), 0);
    // Setting the flag here lets the comparison below show that a step does not clear it.
    d.setTime(d.hour(), d.minute(), 1);
    c.forward ? d.advance(c.unit) : d.retreat(c.unit);
    std::string expected = c.expected;
    // Position 11 is just behind the ten characters of the date and its blank, where 0xA7 prints
    // the marker.
    expected.insert(11, "*");  // the flag stays set
    EXPECT_STREQ(d.format(0xA7).text(), expected.c_str());
  }
}

TEST(QNTpackedDate, NowIsTheLocalDate) {
  // The clock is read on both sides, so the test also holds when the minute or the day changes
  // during it.
  const time_t before = time(nullptr);
  const QNTpackedDate now = QNTpackedDate::now(false);
  const QNTpackedDate today = QNTpackedDate::now(true);
  const time_t after = time(nullptr);
  auto local = [](time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    // struct tm counts years from 1900 and months from 0.
    return QNTpackedDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
  };
  EXPECT_GE(now.compare(local(before)), 0);
  EXPECT_LE(now.compare(local(after)), 0);
  EXPECT_EQ(today.hhmm(), 0);
  // Only the dates are compared, since today is at 00:00 and would sort before the earlier
  // reading.
  EXPECT_GE(today.compareDate(local(before)), 0);
  EXPECT_LE(today.compareDate(local(after)), 0);
  struct tm tm {};
  localtime_r(&after, &tm);
  // tm_isdst is positive only while daylight saving is in force; 0 and negative values both count
  // as no.
  EXPECT_EQ(QNTpackedDate::isDstNow(), tm.tm_isdst > 0);
}

}  // namespace
