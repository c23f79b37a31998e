// Result codes of the time module: the text parser of 64-bit times, the calendar-part
// check and the packed date. Parser and check codes are local to their operation (small
// numbers); the packed date has the module band -5942 to -5949.
//
// Not for the clock setters, which report success as a bool.
#pragma once

namespace QNNtimeCode {

// QNNti64conv::CfromText
inline constexpr int kTextBadEnd = -1;      // the date is not followed by the end, a space or a TAB
inline constexpr int kTextBadTimeEnd = -2;  // the time is not followed by the end, a space or a TAB
inline constexpr int kTextNoText = -10;
inline constexpr int kTextTimeFirst = -11;  // the first number is followed by ':'
inline constexpr int kTextBadFirst = -12;   // neither a number with '/', '-', '.' nor a month name
inline constexpr int kTextSlashMismatch = -13;  // second separator '/' after another first one
inline constexpr int kTextDotMismatch = -14;
inline constexpr int kTextDashMismatch = -15;
inline constexpr int kTextBadSecond =
    -16;  // second number too large or followed by another character
inline constexpr int kTextOutOfRange = -17;  // date and time lie beyond a signed 64-bit count
inline constexpr int kTextBadHours = -21;    // the hours are not followed by ':'
inline constexpr int kTextBadMarker = -22;   // am/pm with hours outside 1-12

// QNTti64parts::validate, tested in this order
inline constexpr int kPartsYear = -1;
inline constexpr int kPartsMonth = -2;
inline constexpr int kPartsDay = -3;
inline constexpr int kPartsHour = -4;
inline constexpr int kPartsMinute = -5;
inline constexpr int kPartsSecond = -6;
inline constexpr int kPartsMicrosecond = -7;
inline constexpr int kPartsDayOfMonth = -8;

// QNTpackedDate
inline constexpr int kDateEmpty = -5942;
inline constexpr int kDateBadSeparator = -5943;
inline constexpr int kDateNoNumber = -5944;
inline constexpr int kDateMinute = -5945;
inline constexpr int kDateHour = -5946;
inline constexpr int kDateYear = -5947;
inline constexpr int kDateMonth = -5948;
inline constexpr int kDateDay = -5949;

}  // namespace QNNtimeCode
