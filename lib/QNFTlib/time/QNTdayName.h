// A weekday name copied out of one of the two name tables (German or English, Monday
// first), possibly cut short, as a text of its own.
//
// Not for month names: the packed date has those (German only).
#pragma once

inline constexpr const char* germanWeekdayNames[7] = {
    "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
inline constexpr const char* englishWeekdayNames[7] = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

class QNTdayName {
 public:
  char text[11] = {};

  // At most maxLen characters (below 1 means 10; never more than 10) of entry index
  // (0-6) of table; an index outside 0-6 or a null table gives the empty text.
  QNTdayName(const char* const* table, int index, int maxLen);
};
