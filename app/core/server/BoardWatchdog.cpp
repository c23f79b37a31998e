/*
 * Keeps one of two hardware watchdogs fed, chosen by the CPLD type that start probes. Type 2 takes
 * plain register writes; another type goes through the CGOS library, board and watchdog, opened in
 * that order and released in reverse. If the probe fails, the error is logged and CGOS is not
 * started.
 */
#include "BoardWatchdog.h"

#include "QNFTlib/base/QNFtickUs.h"

namespace {

constexpr uint32_t kWatchdogTimeoutMs = 10000;
// The CPLD's watchdog register: a feed, and the value written at the exit.
constexpr uint8_t kCpldWatchdogFeed = 254;
constexpr uint8_t kCpldWatchdogExit = 255;

}  // namespace

BoardWatchdog::~BoardWatchdog() {
  if (watchdogActive_) mainCpld_.cpld()->writeWatchdog(kCpldWatchdogExit);
  if (cgosUsed_) {
    watchdog_.disable();
    cgosBoard_.close();
    cgosLib_.uninitialize();
  }
}

void BoardWatchdog::start() {
  const int probed = mainCpld_.probe();
  if (probed != 0) {
    QNTastrs text;
    text << "Cannot detect CPLD, error " << probed;
    logLine_(text);
  } else if (mainCpld_.type != 2) {
    startCgos();
  }
}

void BoardWatchdog::leaveArmed() {
  // Clearing this flag also makes feed return at once, so the armed watchdog gets no further feeds
  // from this object.
  watchdogActive_ = false;
  watchdog_.keepArmed();
}

void BoardWatchdog::startCgos() {
  QNTastrs text;
  // Set before the first CGOS call, so the destructor also runs its release steps after a start
  // that failed half-way.
  cgosUsed_ = true;
  int result = cgosLib_.initialize();
  if (result != 0) {
    text << "Cannot init CGOS, error " << result;
  } else if ((result = cgosBoard_.open(0)) != 0) {
    text << "Cannot open CGOS board, error " << result;
  } else if ((result = watchdog_.open(cgosBoard_, 0)) != 0) {
    text << "Cannot open CGOS WD, error " << result;
  } else {
    text << (watchdog_.start(kWatchdogTimeoutMs, static_cast<uint64_t>(QNFtickUs()))
                 ? "CGOS WD now running"
                 : "Cannot init CGOS WD");
  }
  logLine_(text);
}

void BoardWatchdog::feed(int64_t now) {
  if (!watchdogActive_) return;
  if (mainCpld_.type == 2) {
    mainCpld_.cpld()->writeWatchdog(kCpldWatchdogFeed);
    return;
  }
  if (!cgosUsed_ || !watchdog_.feed(static_cast<uint64_t>(now))) return;
  QNTastrs text;
  text << "WD no-calm record in msec: " << static_cast<long long>(watchdog_.longest() / 1000);
  logLine_(text);
}
