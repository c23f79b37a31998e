// A web-process signed variable bound to a range: every value set is clamped into it.
// It starts one below the minimum, outside the range, so that a variable that has
// received no value yet can be told apart. Not a validator of the hub: the hub checks
// values on its own.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarSlong.h"

class QNTvarSminmax : public QNTsvarSlong {
 public:
  QNTvarSminmax(int32_t id, const char* name, int32_t minimum, int32_t maximum);

  // Clamps value into minimum..maximum; 0 and no change when that is the current
  // value, else raises the received and the updated flag and stores it with the change
  // rule.
  int set(int32_t value) override;

  int32_t minimum() const { return minimum_; }
  int32_t maximum() const { return maximum_; }
  bool received() const { return received_ != 0; }
  // Whether a new value was stored since the last call; clears the flag.
  bool takeUpdated() {
    const bool was = updated_ != 0;
    updated_ = 0;
    return was;
  }

 private:
  int32_t minimum_;
  int32_t maximum_;
  uint8_t received_ = 0;
  uint8_t updated_ = 0;
};
