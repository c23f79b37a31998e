// The clock keeper of the configuration store: runs each NTP query in a thread of its
// own ("NTPquerier"), schedules the queries, compares each answer with the system
// clock and sets the clock when they differ by more than half a second; keeps the
// unit's time-zone offset and sets the clock to a time the user enters. Every
// operation but the query itself runs on the store's main thread; the query thread
// touches only the server list, the flags and the result, under "NTPquerierLock".
// Not the query protocol (QNTntpQuerier) and not the time zone of the system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "QNFTlib/ntp/QNTntpQuerier.h"
#include "QNFTlib/thread/QNTpthreadBase.h"
#include "QNFTlib/thread/QNTptmutex.h"
#include "QNFTlib/time/QNTti64.h"
#include "StoreClock.h"

class NTPquerier : public QNTntpQuerier, public QNTpthreadBase {
 public:
  using LogFn = std::function<void(int level, const std::string& line)>;
  using WallClock = std::function<QNTti64()>;
  using ClockSetter = std::function<bool(QNTti64 utc)>;

  static constexpr int64_t kFirstQueryDelayUs = 5'000'000;
  static constexpr int64_t kRunningCheckUs = 2'000'000;
  static constexpr int64_t kGoodIntervalUs = 600'000'000;
  static constexpr int64_t kFailedIntervalUs = 30'000'000;
  static constexpr int64_t kFreshSuccessUs = 86'400'000'000;
  static constexpr int64_t kToleranceUs = 500'000;
  static constexpr int64_t kSilentAdjustUs = 1'000'000;
  static constexpr int kFirstSensibleYear = 2013;
  static constexpr int kLastSensibleYear = 2200;
  static constexpr const char* kHardwareClock = "/sbin/hwclock";
  // What the clock takes: a zone offset of at most a day either way, and a time from
  // 1970 (the system clock's start) to the end of the last year the clock is set to.
  static constexpr int32_t kZoneLimitMinutes = 24 * 60;
  static constexpr int64_t kEarliestUs = QNTti64::kUs1970;
  static constexpr int64_t kLatestUs = 18'934'128'000'000'000;  // 2201-01-01 00:00:00

  // clock: the tick clock of the schedule and of the query's times; log: the store's
  // log lines.
  explicit NTPquerier(StoreClock clock = tickClock(), LogFn log = {});
  // Stops a running query and waits for its thread.
  ~NTPquerier() override;

  void lock(bool on) override;
  bool now(uint64_t& time) override;

  // An empty text stops all queries; a name becomes the only server.
  void setServer(std::string_view text);
  // The configured server (the first of the list), empty without one.
  std::string server();
  bool isDue(int64_t now) const { return nextQuery_ != 0 && now >= nextQuery_; }
  // 1 after a good evaluation, -1 after a failed or abandoned one, 0 otherwise.
  int evaluate(int64_t now);
  // Minutes east of UTC: true when the value changed; one beyond kZoneLimitMinutes
  // is refused with a log line.
  bool setTimezone(int32_t minutes);
  int32_t timezone() const { return timezone_; }
  // Message 153: a local time in microseconds since 1601; one whose UTC lies outside
  // kEarliestUs..kLatestUs is refused with a log line and the clock stays.
  void setUserTime(uint64_t localTime);

  int64_t nextQueryTime() const { return nextQuery_; }
  int successState() const { return success_; }
  // The system clock's reading and setting (tests put in their own).
  void setWallClock(WallClock wall) { wall_ = std::move(wall); }
  void setClockSetter(ClockSetter setter) { setClock_ = std::move(setter); }

 protected:
  void body() override;

 private:
  struct ExitLog {
    std::mutex mutex;
    LogFn log;
  };

  void logLine(int level, const std::string& text);
  int adjust(int64_t now, QNTti64 ntpTime, int64_t deviation);
  void writeHardwareClock();

  QNTptmutex mutex_{"NTPquerierLock"};
  int64_t nextQuery_ = 0;
  int64_t lastSuccess_ = 0;
  LogFn log_;
  int32_t timezone_ = 0;
  int64_t constructed_;
  int success_ = -1;
  StoreClock clock_;
  WallClock wall_;
  ClockSetter setClock_;
  // The hardware-clock command ends after its caller may be gone: its log line goes
  // through this, which the destructor empties.
  std::shared_ptr<ExitLog> exitLog_;
};
