// The hub's board watchdog: the main CPLD's watchdog register on the boards that have
// one (type 2), the CGOS watchdog on the others. Started once at the hub's start, fed by
// the supervision pass, disabled at the exit unless it is to stay armed.
#pragma once

#include <cstdint>
#include <functional>

#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNTcgosBoard.h"
#include "QNTcgosLib.h"
#include "QNTcgosWatchdog.h"

class BoardWatchdog {
 public:
  using LogLine = std::function<void(const QNTastrc&)>;

  explicit BoardWatchdog(LogLine logLine) : logLine_(std::move(logLine)) {}
  // Writes the CPLD's exit value and disables the CGOS watchdog, unless leaveArmed ran.
  ~BoardWatchdog();
  BoardWatchdog(const BoardWatchdog&) = delete;
  BoardWatchdog& operator=(const BoardWatchdog&) = delete;

  // Probes the CPLD and starts the CGOS watchdog on a board that needs it; the
  // failures are logged.
  void start();
  // One feed at now (microseconds); the CGOS watchdog's longest calm is logged when it
  // grew.
  void feed(int64_t now);
  // The exit neither disables the watchdog nor writes the CPLD's exit value.
  void leaveArmed();

 private:
  void startCgos();

  LogLine logLine_;
  QNTcgosLib cgosLib_;
  QNTcgosBoard cgosBoard_;
  QNTcgosWatchdog watchdog_;
  CHmainCPLD mainCpld_;
  bool watchdogActive_ = true;
  bool cgosUsed_ = false;
};
