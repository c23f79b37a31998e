// A calendar date and a time of day to the minute in one unsigned 32-bit word whose
// numeric order is the chronological order: the date of the software version record.
// From the least significant bit: flag (1), minute (6), hour (5), day (5), month (4),
// year - 1900 (11), so years 1900 to 3947. The value 0 is the empty date. Reads and
// writes the date texts of version files, converts to and from Unix seconds and Julian
// day numbers, steps by calendar units and names weekdays and months in German
// (Windows-1252 text).
//
// Not for time stamps finer than a minute or outside 1900-3947: use QNTti64.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"

class QNTpackedDate {
 public:
  static constexpr int kFirstYear = 1900;
  static constexpr int kLastYear = 3947;

  // Steps of advance and retreat.
  enum Unit { kMonth = 0, kDay = 1, kHour = 2, kTenMinutes = 3, kHourSameMinute = 4 };

  // format flags
  static constexpr uint32_t kTime = 0x01;
  static constexpr uint32_t kDate = 0x02;
  static constexpr uint32_t kWithYear = 0x04;
  static constexpr uint32_t kWeekday = 0x08;
  static constexpr uint32_t kFullWeekday = 0x10;
  static constexpr uint32_t kMarker = 0x20;
  static constexpr uint32_t kBlankYear1900 = 0x40;
  static constexpr uint32_t kIsoOrder = 0x80;

  QNTpackedDate() = default;
  // 0 unless year, month and day (1-31) are in range; the time is kept only when the day
  // lies within the month and the time is valid, else it is 00:00.
  QNTpackedDate(int year, int month, int day, int hour = 0, int minute = 0);

  uint32_t raw() const { return value_; }
  // Stores the value, then returns the code of its first broken field (0 for 0).
  int setRaw(uint32_t value);

  // Stores the date (time and flag unchanged) once year, month and day are in range;
  // a day beyond the month's length is stored and reported.
  int setDate(int year, int month, int day);
  int setTime(int hour, int minute, int flag);
  // Hours as a fraction of a day's 24 (8.5 is 08:30); the flag is unchanged.
  int setTime(double hours);
  // The date of a Julian day number; time and flag unchanged.
  void setFromJulianDay(int64_t julianDay);
  // Unix seconds shifted by offsetMinutes, to the minute; the flag is cleared.
  void setFromUnix(int64_t seconds, int offsetMinutes);
  int64_t toUnix() const;

  // The current local date, with hour and minute unless dateOnly.
  static QNTpackedDate now(bool dateOnly);
  [[nodiscard]] static bool isDstNow();

  // The characters read (the offset of what follows the date), or a negative code.
  // Time and flag are unchanged.
  int parseDate(const char* text);
  // The characters consumed including the one after the minutes, or a negative code.
  // The date is unchanged; a '*' before the time sets the flag.
  [[nodiscard]] int parseTime(const char* text);

  // -1, 0 or 1 on the whole value, on the date only, on day and month only.
  int compare(const QNTpackedDate& other) const;
  int compareDate(const QNTpackedDate& other) const;
  int compareDayMonth(const QNTpackedDate& other) const;

  int year() const { return static_cast<int>(field(21, 11)) + kFirstYear; }
  int month() const { return static_cast<int>(field(17, 4)); }
  int day() const { return static_cast<int>(field(12, 5)); }
  int hour() const { return static_cast<int>(field(7, 5)); }
  int minute() const { return static_cast<int>(field(1, 6)); }
  int flag() const { return static_cast<int>(field(0, 1)); }
  int hhmm() const { return hour() * 100 + minute(); }
  bool isLeapYear() const;
  int daysInMonth() const;
  int64_t julianDay() const;
  // 1 for 1 January.
  int dayOfYear() const;
  // 0 Monday ... 6 Sunday.
  int weekday() const;
  int64_t daysUntil(const QNTpackedDate& other) const { return other.julianDay() - julianDay(); }
  int validateDate() const;
  int validateTime() const;

  // German names; the first three characters unless full.
  QNTastr weekdayName(bool full) const;
  QNTastr monthName(bool full) const;
  QNTastr format(uint32_t flags) const;

  // Steps forward or back by a Unit; other units do nothing. The flag is unchanged.
  void advance(int unit);
  void retreat(int unit);

 private:
  uint32_t field(int shift, int bits) const { return (value_ >> shift) & ((1u << bits) - 1); }
  void setField(int shift, int bits, int64_t v);
  // Any year is stored modulo the field's range, without overflow.
  void storeDate(int64_t year, int month, int day);
  void storeTime(int hour, int minute) {
    setField(7, 5, hour);
    setField(1, 6, minute);
  }
  void stepHour(int delta);

  uint32_t value_ = 0;
};
