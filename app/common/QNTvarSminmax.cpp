/*
 * Clamps and stores values, starting outside the range so that even the minimum counts as a first
 * value: with 0..100 the start is -1.
 */
#include "app/common/QNTvarSminmax.h"

#include <limits>

namespace {

int32_t belowMinimum(int32_t minimum) {
  // INT32_MIN has no value below it, and subtracting would overflow.
  return minimum == std::numeric_limits<int32_t>::min() ? minimum : minimum - 1;
}

}  // namespace

QNTvarSminmax::QNTvarSminmax(int32_t id, const char* name, int32_t minimum, int32_t maximum)
    : QNTsvarSlong(id, name, belowMinimum(minimum)), minimum_(minimum), maximum_(maximum) {}

int QNTvarSminmax::set(int32_t value) {
  if (value < minimum_) value = minimum_;
  if (value > maximum_) value = maximum_;
  if (value == get()) return 0;
  received_ = 1;
  updated_ = 1;
  return QNTsvarSlong::set(value);
}
