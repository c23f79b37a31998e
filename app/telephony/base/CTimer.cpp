/*
 * Measures an interval only when polled: start records the time, and check compares, fires and
 * begins the next interval until stop is called.
 */
#include "app/telephony/base/CTimer.h"

#include <cstring>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/TelephonyClock.h"

CTimer::CTimer() {
  std::strcpy(name_, "Default");
  processLogLink().printf(" * Timer: New timer\n");
}

int CTimer::start(uint32_t intervalUs, const char* name) {
  running_ = 1;
  interval_ = intervalUs;
  startTime_ = secondsSinceStart();
  if (name != nullptr) {
    std::strncpy(name_, name, kNameMax);
    // strncpy adds no terminator when the name fills all 255 characters.
    name_[kNameMax] = '\0';
  }
  processLogLink().printf(" * Timer (%s) started: timeout interval (usec) %u\n", name_, interval_);
  return 1;
}

void CTimer::stop() {
  processLogLink().printf(" * Timer (%s) stopped\n", name_);
  running_ = 0;
}

uint32_t CTimer::check() {
  if (running_ == 0) return 0;
  lastCheck_ = secondsSinceStart();
  // The division drops fractions: 2500000 counts as 2 seconds, so a start at 10 fires from 12.
  if (static_cast<int32_t>(interval_ / 1000000u) + startTime_ > lastCheck_) return 0;
  if (callback_ != nullptr) callback_(argument_);
  startTime_ = lastCheck_;
  return 1;
}
