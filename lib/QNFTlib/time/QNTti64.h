// An absolute time: signed 64-bit microseconds since 1601-01-01 00:00:00, UTC unless a
// function says local. The time stamp of messages, logs and files, with its arithmetic
// against durations and the wrappers around the system clock (reading it, setting it
// through the platform layer, and turning QNFtickUs values into absolute times).
// Arithmetic has no overflow checks; it wraps around instead of being undefined.
//
// Not for deadlines and time-outs: those are QNFtickUs values, which the clock setters
// do not move.
#pragma once

#include <compare>
#include <cstdint>

#include "QNFTlib/time/QNTdt64.h"
#include "QNFTlib/time/QNTti64conv.h"
#include "QNFTlib/time/QNTti64sec.h"

class QNTti64 {
 public:
  static constexpr int64_t kUs1970 = 11644473600000000LL;  // 1970-01-01 00:00:00
  static constexpr int64_t kUs1900 = 9435484800000000LL;   // 1900-01-01 00:00:00

  int64_t t = 0;

  constexpr QNTti64() = default;
  constexpr explicit QNTti64(int64_t microsecondsSince1601) : t(microsecondsSince1601) {}
  QNTti64(const QNTti64conv& conv);  // NOLINT: a builder stands for its time
  QNTti64& operator=(const QNTti64conv& conv);

  QNTdt64 diff(QNTti64 earlier) const { return QNTdt64(QNNwrap64::sub(t, earlier.t)); }
  QNTti64 plus(QNTdt64 d) const { return QNTti64(QNNwrap64::add(t, d.d)); }
  QNTti64 minus(QNTdt64 d) const { return QNTti64(QNNwrap64::sub(t, d.d)); }
  QNTti64& operator+=(QNTdt64 d) { return *this = plus(d); }
  QNTti64& operator-=(QNTdt64 d) { return *this = minus(d); }
  QNTti64& operator+=(const QNTdt64conv& conv) { return *this += QNTdt64(conv); }
  QNTti64& operator-=(const QNTdt64conv& conv) { return *this -= QNTdt64(conv); }
  friend QNTdt64 operator-(QNTti64 a, QNTti64 b) { return a.diff(b); }
  friend QNTti64 operator+(QNTti64 a, QNTdt64 d) { return a.plus(d); }
  friend QNTti64 operator-(QNTti64 a, QNTdt64 d) { return a.minus(d); }
  constexpr auto operator<=>(const QNTti64&) const = default;

  // Seconds since 1970 (or 1900), truncated toward zero: before the epoch the
  // microseconds are negative.
  QNTti64sec to1970() const;
  QNTti64sec to1900() const;
  // Seconds since 1601.
  double asSeconds() const { return static_cast<double>(t) / 1e6; }

  // The system clock (gettimeofday), UTC.
  static QNTti64 now();
  // The system clock in local time: the zone offset and one hour under daylight saving.
  static QNTti64 nowLocal();
  // Sets the system clock; false when the platform refuses.
  static bool setNow(QNTti64 time);
  // Sets the system clock from a local time, by the kernel's minutes west of UTC.
  static bool setNowLocal(QNTti64 localTime);
  static bool adjustNow(QNTdt64 step);
  // The older processes' clock setter: t in microseconds since 1601; 0, or -1 when t is
  // null or the platform refuses (settimeofday's result).
  static int setSystemClock(const long long* t);

  // The absolute time of a QNFtickUs value. The offset (now minus the current tick) is
  // stored through offset when one is given.
  static QNTti64 fromTick(int64_t tick, int64_t* offset = nullptr);
  static QNTti64 fromTickLocal(int64_t tick, int64_t* offset = nullptr);

  // Thousandths of a day since midnight at UTC+1, 0-999: now, and of a given time.
  static int beatsNow();
  static int beatsAt(QNTti64 time);
  // True, and last updated, when the current beat differs from last.
  static bool beatChanged(int& last);
};
