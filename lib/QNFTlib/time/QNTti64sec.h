// A time as whole seconds and microseconds since an epoch (1970 or 1900): the result of
// QNTti64::to1970 and QNTti64::to1900. Before the epoch both fields are negative or 0.
//
// Not a time type of its own: nothing computes with it.
#pragma once

#include <cstdint>

struct QNTti64sec {
  int64_t seconds = 0;
  int32_t microseconds = 0;
};
