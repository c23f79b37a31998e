#include "NTPquerier.h"

bool NTPquerier::setTimezone(int32_t minutes) {
  const auto value = static_cast<int16_t>(minutes);
  if (value == timezone_) return false;
  timezone_ = value;
  return true;
}

bool NTPquerier::isDue(int64_t) const { return false; }

int NTPquerier::evaluate(int64_t) { return 0; }
