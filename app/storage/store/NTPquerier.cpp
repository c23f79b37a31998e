/*
 * Keeps the system clock in step with NTP servers and also sets it from a time the user enters. A
 * query runs on the object's own thread. Repeated calls to evaluate start it, collect its result
 * and choose the time of the next one in nextQuery_, where 0 means that none is planned. Answers
 * are stamped with the tick clock and compared with the wall clock, and adjust applies the
 * difference. A user-set time is also copied to the hardware clock by a separate command.
 */
#include "NTPquerier.h"

#include <cstdlib>
#include <vector>

#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/time/QNTti64parts.h"
#include "QNFTlib/time/QNTtimePrint.h"
#include "platform/command/CommandRunner.h"

namespace {

constexpr int64_t kUsPerMinute = 60'000'000;

std::string timeText(QNTti64 time, const QNNs64::Ufmt& format) {
  QNTastrs text;
  text << format << time;
  return std::string(text.text(), static_cast<size_t>(text.length()));
}

}  // namespace

NTPquerier::NTPquerier(StoreClock clock, LogFn log)
    : QNTpthreadBase("NTPquerier"),
      log_(std::move(log)),
      clock_(std::move(clock)),
      wall_([] { return QNTti64::now(); }),
      setClock_([](QNTti64 utc) { return QNTti64::setNow(utc); }),
      exitLog_(std::make_shared<ExitLog>()) {
  constructed_ = clock_();
  // Copied from the member because the parameter has already been moved from.
  exitLog_->log = log_;
}

// The thread works on this object, so it is joined before any member goes. The exit callback of
// the hardware clock command may still come later; it shares ownership of exitLog_ and finds an
// empty log there. Taking the mutex waits for a log call in progress.
NTPquerier::~NTPquerier() {
  stop();
  join();
  const std::lock_guard<std::mutex> g(exitLog_->mutex);
  exitLog_->log = nullptr;
}

void NTPquerier::lock(bool on) { mutex_.setLocked(on); }

// Gives tick time, not wall time, so setting the system clock does not disturb the stamps of a
// query.
bool NTPquerier::now(uint64_t& time) {
  time = static_cast<uint64_t>(clock_());
  return true;
}

// The outcome reaches the owner through the querier's own report of each attempt.
void NTPquerier::body() { (void)query(); }

void NTPquerier::logLine(int level, const std::string& text) {
  if (log_) log_(level, text);
}

void NTPquerier::setServer(std::string_view text) {
  if (text.empty()) {
    clearServers();
    nextQuery_ = 0;
    return;
  }
  QNTntpQuerier::setServer(std::string(text));
  logLine(1, "NTP: Added server [" + std::string(text) + "]");
  const int64_t now = clock_();
  if (lastSuccess_ == 0 || now - lastSuccess_ > kFreshSuccessUs)
    nextQuery_ = now + kFirstQueryDelayUs;
}

std::string NTPquerier::server() {
  const std::vector<std::string> list = servers();
  return list.empty() ? std::string() : list.front();
}

// Returns 0 while a query runs or has just been started, 1 when the clock was close enough or has
// been set, -1 on failure. Every path sets nextQuery_.
int NTPquerier::evaluate(int64_t now) {
  NtpResult result;
  const int state = takeResult(result);
  // A thread that was started but has not taken up its query yet counts as running.
  if (state == 1 || (state == 0 && handle() != 0 && !isFinished())) {
    nextQuery_ = now + kRunningCheckUs;
    return 0;
  }
  if (state == 0) {
    const int started = run();
    if (started != 0) {
      logLine(3, "NTP: Cannot start thread (" + std::to_string(started) +
                     ") - query abandoned for good!");
      nextQuery_ = 0;
      return -1;
    }
    nextQuery_ = now + kRunningCheckUs;
    return 0;
  }
  if (result.code != 0) {
    // success_ holds the last outcome, so a series of failures is logged once.
    if (success_ != 0) {
      std::string line = "NTP: Query error " + std::to_string(result.code) + ":";
      for (const std::string& name : servers()) line += " " + name;
      logLine(1, line);
      success_ = 0;
    }
    nextQuery_ = now + kFailedIntervalUs;
    return -1;
  }
  if (success_ != 1) {
    logLine(1, "NTP: Query sucessful!");
    success_ = 1;
  }
  lastSuccess_ = now;
  const QNTti64 ntpTime(static_cast<int64_t>(result.serverTime) + QNTti64::kUs1900);
  // The system clock's UTC at the result's local (tick) time.
  const QNTti64 current(wall_().t - (clock_() - static_cast<int64_t>(result.localTime)));
  const int64_t deviation = current.t - ntpTime.t;
  const int64_t size = std::llabs(deviation);
  if (size <= kToleranceUs) {
    nextQuery_ = now + kGoodIntervalUs;
    return 1;
  }
  if (size > kSilentAdjustUs) {
    logLine(1, "NTP reported: " + timeText(ntpTime, QNmTimeMs) +
                   " - current: " + timeText(current, QNmTimeMs) + " - adjust by " +
                   std::to_string(deviation / 1000) + " msec");
  }
  return adjust(now, ntpTime, deviation);
}

int NTPquerier::adjust(int64_t now, QNTti64 ntpTime, int64_t deviation) {
  const int year = QNTti64parts(ntpTime).year;
  if (year < kFirstSensibleYear || year > kLastSensibleYear) {
    logLine(1, "NTP reported: " + timeText(ntpTime, QNmTimeMs) + " - this doesn't make sense!");
    nextQuery_ = now + kGoodIntervalUs;
    return -1;
  }
  // The wall clock is read afresh and shifted, since ntpTime is already old by now.
  if (!setClock_(QNTti64(wall_().t - deviation))) {
    logLine(3, "NTP: Cannot set system time - query abandoned for good!");
    nextQuery_ = 0;
    return -1;
  }
  nextQuery_ = now + kGoodIntervalUs;
  return 1;
}

// True only when the zone changed; an equal or refused value gives false.
bool NTPquerier::setTimezone(int32_t minutes) {
  if (minutes == timezone_) return false;
  if (minutes < -kZoneLimitMinutes || minutes > kZoneLimitMinutes) {
    logLine(3, "Timezone " + std::to_string(minutes) + " refused: outside " +
                   std::to_string(-kZoneLimitMinutes) + ".." + std::to_string(kZoneLimitMinutes) +
                   " minutes");
    return false;
  }
  timezone_ = minutes;
  logLine(1, "New timezone: " + std::to_string(minutes));
  return true;
}

void NTPquerier::setUserTime(uint64_t localTime) {
  // The zone is within a day, so a local time within a day of the range gives a UTC
  // that the subtraction reaches without overflow.
  const int64_t zone = int64_t{timezone_} * kUsPerMinute;
  constexpr auto kMargin = static_cast<uint64_t>(int64_t{kZoneLimitMinutes} * kUsPerMinute);
  // The unsigned test comes first so that the casts below see only values that fit the signed
  // type.
  if (localTime > static_cast<uint64_t>(kLatestUs) + kMargin ||
      static_cast<int64_t>(localTime) - zone < kEarliestUs ||
      static_cast<int64_t>(localTime) - zone >= kLatestUs) {
    logLine(3, "User-specified time refused: " + std::to_string(localTime) +
                   " us since 1601 is outside the clock's range");
    return;
  }
  const QNTti64 local(static_cast<int64_t>(localTime));
  const QNTti64 utc(local.t - zone);
  logLine(1, "User-specified time: " + timeText(local, QNmTimeSec) + ", " +
                 timeText(utc, QNmTimeSec) + " UTC");
  if (!setClock_(utc)) {
    logLine(3, "Cannot set system time!");
    return;
  }
  writeHardwareClock();
}

void NTPquerier::writeHardwareClock() {
  platform::CommandOptions options;
  options.wait = false;
  // Captures the shared relay instead of this, which may be gone when the command ends.
  options.onExit = [relay = exitLog_](const platform::CommandResult& end) {
    const std::lock_guard<std::mutex> g(relay->mutex);
    if (relay->log)
      relay->log(end.status == 0 ? 1 : 3,
                 std::string(kHardwareClock) + " ended with status " + std::to_string(end.status));
  };
  const platform::CommandResult started =
      platform::runCommand({kHardwareClock, "--systohc", "--utc"}, options);
  if (started.status != 0)
    logLine(3, std::string("Cannot start ") + kHardwareClock + ", error " +
                   std::to_string(started.errorNumber));
}
