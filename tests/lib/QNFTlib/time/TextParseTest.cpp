/*
 * Feeds date and time texts to CfromText and compares the error code and the resulting microsecond
 * count. Expected times come from at(), which goes through CfromParts, so the parser is measured
 * against the conversion from numbers. A failed parse is expected to leave a time of 0. The form
 * of set with one text stores its error code in the object, while the form with two texts only
 * returns it.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/time/QNNti64CfromText.h"
#include "QNFTlib/time/QNNti64conv.h"
#include "QNFTlib/time/QNTtimeCodes.h"

namespace {

using namespace QNNtimeCode;

// Expected times for rolled-over input are written here with ordinary parts, so the expectation
// does not lean on the same carrying.
int64_t at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
  return QNTti64(QNNti64conv::CfromParts(y, mo, d, h, mi, s, us)).t;
}

// One table row. A row with a nonzero error expects time 0, and text may be null.
struct ParseCase {
  const char* text;
  int error;
  int64_t time;
};

TEST(CfromText, ParsesTheDateAndTimeForms) {
  // Text after a blank is ignored and a seventh fraction digit is dropped. With a marker, 12 am is
  // hour 0 and 12 pm stays 12. Fields that are too large carry over: 25:61 is one day, one hour
  // and 61 minutes, so it ends at 02:01 on the next day. The 1582 row expects October 15 to lie
  // one day after October 4.
  const ParseCase cases[] = {
      {"2024-05-17 08:03:09.25", 0, at(2024, 5, 17, 8, 3, 9, 250000)},
      {"05/17/2024", 0, at(2024, 5, 17)},
      {"17.05.2024", 0, at(2024, 5, 17)},
      {"May 17 2024 8:03PM", 0, at(2024, 5, 17, 20, 3)},
      {"may-17 2024", 0, at(2024, 5, 17)},
      {"  2024-05-17   08:03", 0, at(2024, 5, 17, 8, 3)},
      {"2024-05-17\t08:03", 0, at(2024, 5, 17, 8, 3)},
      {"2024-05-17 08:03 and more", 0, at(2024, 5, 17, 8, 3)},
      {"2024-05-17 12:00am", 0, at(2024, 5, 17, 0, 0)},
      {"2024-05-17 12:30pm", 0, at(2024, 5, 17, 12, 30)},
      {"2024-05-17 1:02:03.5a", 0, at(2024, 5, 17, 1, 2, 3, 500000)},
      {"2024-05-17 8:03:09.1234567", 0, at(2024, 5, 17, 8, 3, 9, 123456)},
      {"2024-05-17 8:03:09.", 0, at(2024, 5, 17, 8, 3, 9)},
      {"2024-13-01", 0, at(2025, 1, 1)},  // months count on
      {"2024-02-30", 0, at(2024, 3, 1)},  // days count on
      {"2024-05-17 25:61", 0, at(2024, 5, 18, 2, 1)},
      {"1582-10-15", 0, at(1582, 10, 4) + 86400000000LL},
      {"293878-01-01", 0, at(293878, 1, 1)},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const QNNti64conv::CfromText parsed(c.text);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.time, c.time);
    // The parsed object converts to a time directly, and must give the same value as its field.
    EXPECT_EQ(QNTti64(parsed).t, c.time);
  }
}

TEST(CfromText, ReportsEachError) {
  // For mixed separators the code is named after the second one: "2024/05-17" is a dash mismatch
  // and "17.05/2024" a slash mismatch. Numbers of eight digits or more are refused while the field
  // is read, so their code names the field and not the range.
  const ParseCase cases[] = {
      {nullptr, kTextNoText, 0},
      {"2024-05-17x", kTextBadEnd, 0},
      {"12:30", kTextTimeFirst, 0},
      {"2024/05-17", kTextDashMismatch, 0},
      {"17.05/2024", kTextSlashMismatch, 0},
      {"05/17.2024", kTextDotMismatch, 0},
      {"2024-05x17", kTextBadSecond, 0},
      {"May 17/2024", kTextSlashMismatch, 0},
      {"May 17x2024", kTextBadSecond, 0},
      {"2024-05-17 8.30", kTextBadHours, 0},
      {"2024-05-17 8", kTextBadHours, 0},
      {"2024-05-17 13:00pm", kTextBadMarker, 0},
      {"2024-05-17 0:00am", kTextBadMarker, 0},
      {"2024-05-17 8:30x", kTextBadTimeEnd, 0},
      {"2024-05-17 8:30pmx", kTextBadTimeEnd, 0},
      {"2024-05-17 8:03:09.12345678", kTextBadTimeEnd, 0},
      {"2024-05-17 8:99999999", kTextBadTimeEnd, 0},
      {"Mai 17 2024", kTextBadFirst, 0},
      {"x2024-05-17", kTextBadFirst, 0},
      {"", kTextBadFirst, 0},
      {"2024", kTextBadFirst, 0},
      {"99999999-01-01", kTextBadFirst, 0},
      {"2024-99999999-01", kTextBadSecond, 0},
      {"2024-05-99999999", kTextBadEnd, 0},
      {"99999999999999999999999999-01-01", kTextBadFirst, 0},
      {"2024-05-17 99999999:00", kTextBadHours, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    const QNNti64conv::CfromText parsed(c.text);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.time, 0);
  }
}

TEST(CfromText, MonthNameAtTheEndOfTheTextIsAnError) {
  // Each text is copied into a buffer of exactly its size, so a read past its end shows
  // under the address sanitizer.
  for (const char* text : {"May", "may", "M", "Ma", "Dec "}) {
    SCOPED_TRACE(text);
    const std::string exact(text);
    std::unique_ptr<char[]> copy(new char[exact.size() + 1]);
    std::memcpy(copy.get(), exact.c_str(), exact.size() + 1);
    const QNNti64conv::CfromText parsed(copy.get());
    // Error codes are negative, so this holds whichever field the parser stopped at.
    EXPECT_LT(parsed.error, 0);
    EXPECT_EQ(parsed.time, 0);
  }
  // "May" is a complete month name, so the parser gets as far as the missing day, whereas "Ma"
  // already fails as the first field.
  EXPECT_EQ(QNNti64conv::CfromText("May").error, kTextBadSecond);
  EXPECT_EQ(QNNti64conv::CfromText("Ma").error, kTextBadFirst);
}

// Seven digits still pass as a number, so these texts fail only when the finished time is checked.
// The last one has a valid date in the final year, and its hours push it past the end.
TEST(CfromText, SevenDigitYearsBeyondTheRangeAreErrors) {
  for (const char* text : {"9999999-12-31", "9999999-01-01 23:59", "Dec 31 9999999", "31.12.293879",
                           "293878-12-31 9999999:00"}) {
    SCOPED_TRACE(text);
    const QNNti64conv::CfromText parsed(text);
    EXPECT_EQ(parsed.error, kTextOutOfRange);
    EXPECT_EQ(parsed.time, 0);
  }
}

// Reuses one object for failure, success and failure again, to show that each call replaces both
// the code and the time left by the previous one.
TEST(CfromText, SetStoresTheResultEachTime) {
  QNNti64conv::CfromText parsed("nonsense");
  EXPECT_EQ(parsed.error, kTextBadFirst);
  EXPECT_EQ(parsed.set("2024-05-17"), 0);
  EXPECT_EQ(parsed.error, 0);
  EXPECT_EQ(parsed.time, at(2024, 5, 17));
  EXPECT_EQ(parsed.set("12:00"), kTextTimeFirst);
  EXPECT_EQ(parsed.error, kTextTimeFirst);
  EXPECT_EQ(parsed.time, 0);
}

TEST(CfromText, SetWithSeparateDateAndTimeTexts) {
  struct Case {
    const char* date;
    const char* time;
    int result;
    int64_t value;
  };
  // A null or blank time text means midnight, and text behind the date is ignored. A bad time
  // fails the whole call, even though the date is valid.
  const Case cases[] = {
      {"2024-05-17", "08:30", 0, at(2024, 5, 17, 8, 30)},
      {"2024-05-17 ignored", " 8:30:01PM", 0, at(2024, 5, 17, 20, 30, 1)},
      {"17.05.2024", nullptr, 0, at(2024, 5, 17)},
      {"17.05.2024", "   ", 0, at(2024, 5, 17)},
      {"17.05.2024", "8.30", kTextBadHours, 0},
      {nullptr, "08:30", kTextNoText, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date ? c.date : "(null)");
    // Starts from a valid date so that leftovers would show: a failing call must replace the time
    // with 0, while error keeps the 0 from this constructor.
    QNNti64conv::CfromText parsed("2000-01-01");
    EXPECT_EQ(parsed.set(c.date, c.time), c.result);
    EXPECT_EQ(parsed.time, c.value);
    EXPECT_EQ(parsed.error, 0);  // not stored by this form
  }
}

}  // namespace
