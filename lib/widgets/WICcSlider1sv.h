// A slider bound to a signed system variable: step s stands for (s + offset) x scale,
// and a value v from the core shows step v / scale - offset (a step outside the slider
// is ignored). A plain slider marks the variable when the user commits a new step; a
// live one marks it on every tentative step and on the cancel, so that the core follows
// the knob and gets the old value back on escape.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfSlong.h"
#include "widgets/WICcSlider1.h"

class WICcSlider1sv : public WICcSlider1, public QNTsvarfSlong {
 public:
  using WICctrlBase::id;

  WICcSlider1sv() : QNTsvarfSlong(-1, nullptr) {}
  ~WICcSlider1sv() override = default;

  // A scale of 0 maps no value to a step: the selection stays.
  int set(int32_t v) override;
  int32_t get() const override;

  void setOffset(int32_t offset) { offset_ = offset; }
  void setScale(int32_t scale) { scale_ = scale; }
  void setLive(bool live) { live_ = live; }
  int32_t offset() const { return offset_; }
  int32_t scale() const { return scale_; }
  bool live() const { return live_; }

 protected:
  void selectionChanged(int32_t newLine, int direction) override;

 private:
  int32_t offset_ = 0;
  int32_t scale_ = 1;
  bool live_ = false;
};
