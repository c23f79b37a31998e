/*
 * Links the 1601-based microsecond count to the system clock, to seconds of other epochs, to tick
 * values and to beats. Readings start from gettimeofday shifted by kUs1970; the setters all end in
 * setNow, which takes that shift off again and hands the rest to the platform layer.
 */
#include "QNFTlib/time/QNTti64.h"

#include <ctime>
#include <sys/time.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/time/QNTcalendar.h"
#include "platform/system/SystemControl.h"

namespace {

// Both parts keep the sign: 1.5 seconds before the epoch gives -1 and -500000.
QNTti64sec secondsSince(int64_t t, int64_t epoch) {
  const int64_t rel = QNNwrap64::sub(t, epoch);
  return QNTti64sec{rel / 1000000, static_cast<int32_t>(rel % 1000000)};
}

// The local offset from UTC at the given Unix second, in microseconds: the zone's
// standard offset and one hour while daylight saving is in force.
int64_t localOffsetUs(time_t unixSeconds) {
  tzset();
  struct tm local {};
  localtime_r(&unixSeconds, &local);
  const int64_t dstHours = local.tm_isdst > 0 ? local.tm_isdst : 0;
  // timezone counts seconds west of UTC, hence the minus: -3600 gives one hour ahead. A negative
  // tm_isdst means unknown and adds nothing.
  return -static_cast<int64_t>(timezone) * 1000000 + dstHours * 3600000000LL;
}

}  // namespace

QNTti64::QNTti64(const QNTti64conv& conv) : t(conv.value().t) {}

QNTti64& QNTti64::operator=(const QNTti64conv& conv) {
  t = conv.value().t;
  return *this;
}

QNTti64sec QNTti64::to1970() const { return secondsSince(t, kUs1970); }

QNTti64sec QNTti64::to1900() const { return secondsSince(t, kUs1900); }

QNTti64 QNTti64::now() {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  return QNTti64(static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec + kUs1970);
}

QNTti64 QNTti64::nowLocal() {
  const QNTti64 utc = now();
  return QNTti64(utc.t + localOffsetUs(static_cast<time_t>(utc.to1970().seconds)));
}

bool QNTti64::setNow(QNTti64 time) {
  // The clock takes microseconds 0-999999, so times before 1970 split with floor division.
  const int64_t rel = QNNwrap64::sub(time.t, kUs1970);
  // One microsecond before 1970 gives second -1 and microsecond 999999.
  const int64_t seconds = QNTcalendar::floorDiv(rel, 1000000);
  const auto microseconds = static_cast<int32_t>(QNTcalendar::floorMod(rel, 1000000));
  return platform::systemControl().setClock(seconds, microseconds) == 0;
}

bool QNTti64::setNowLocal(QNTti64 localTime) {
  struct timeval tv {};
  struct timezone tz {};
  gettimeofday(&tv, &tz);
  return setNow(QNTti64(QNNwrap64::add(localTime.t, int64_t{tz.tz_minuteswest} * 60000000)));
}

bool QNTti64::adjustNow(QNTdt64 step) { return setNow(now() + step); }

int QNTti64::setSystemClock(const long long* t) {
  if (t == nullptr) return -1;
  return setNow(QNTti64(*t)) ? 0 : -1;
}

QNTti64 QNTti64::fromTick(int64_t tick, int64_t* offset) {
  // Holds as long as the system clock is not set; a stored offset is stale after that.
  const int64_t o = now().t - QNFtickUs();
  if (offset) *offset = o;
  return QNTti64(tick + o);
}

QNTti64 QNTti64::fromTickLocal(int64_t tick, int64_t* offset) {
  const int64_t o = nowLocal().t - QNFtickUs();
  if (offset) *offset = o;
  return QNTti64(tick + o);
}

int QNTti64::beatsAt(QNTti64 time) {
  // Noon UTC is 13:00 at UTC+1: 46800000000 / 86400000 gives beat 541.
  const int64_t ofDay =
      QNTcalendar::floorMod(QNNwrap64::add(time.t, 3600000000LL), QNTcalendar::kUsPerDay);
  return static_cast<int>(ofDay / 86400000);
}

int QNTti64::beatsNow() { return beatsAt(now()); }

bool QNTti64::beatChanged(int& last) {
  const int beat = beatsNow();
  if (beat == last) return false;
  last = beat;
  return true;
}
