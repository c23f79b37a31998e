/*
 * Turns calendar parts and epoch-based seconds into the microsecond count of a QNTti64. Parts pass
 * through a Julian day number first, then the time of day is added. Both epoch builders share
 * fromEpoch and differ only in the offset they pass.
 */
#include "QNFTlib/time/QNNti64conv.h"

#include "QNFTlib/time/QNTcalendar.h"

namespace QNNti64conv {

namespace {

QNTti64 fromEpoch(int64_t seconds, uint32_t microseconds, int64_t epoch) {
  using namespace QNNwrap64;
  return QNTti64(add(add(mul(seconds, 1000000), microseconds), epoch));
}

}  // namespace

CfromParts::CfromParts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second, int32_t microsecond)
    : year(year),
      month(month),
      day(day),
      hour(hour),
      minute(minute),
      second(second),
      microsecond(microsecond) {}

CfromParts::CfromParts(const QNTti64parts& p)
    : CfromParts(p.year, p.month, p.day, p.hour, p.minute, p.second, p.microsecond) {}

QNTti64 CfromParts::value() const {
  // Parts beyond the 64-bit range wrap around instead of being undefined.
  using namespace QNNwrap64;
  // 1601-01-01 gives day 0 and 1600-12-31 gives -1, so earlier dates become negative times.
  const int64_t days = QNTcalendar::julianDay(year, month, day) - QNTcalendar::kJulianDay1601;
  int64_t t = mul(days, QNTcalendar::kUsPerDay);
  // The largest 32-bit hour is about 7.7e18 microseconds, still within int64_t, so the plain
  // product cannot overflow.
  t = add(t, int64_t{hour} * 3600000000LL);
  t = add(t, int64_t{minute} * 60000000);
  t = add(t, int64_t{second} * 1000000);
  return QNTti64(add(t, microsecond));
}

QNTti64 Cfrom1970::value() const { return fromEpoch(seconds, microseconds, QNTti64::kUs1970); }

QNTti64 Cfrom1900::value() const { return fromEpoch(seconds, microseconds, QNTti64::kUs1900); }

}  // namespace QNNti64conv
