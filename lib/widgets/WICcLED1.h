// A labelled round LED with a free grey level that can alternate between two levels a
// given number of times (or without end): the activity lights of the status pages. It
// flashes on its own timer, which the process-wide timer host runs.
#pragma once

#include <cstdint>

#include "widgets/WICctrlBase.h"
#include "widgets/WIClabelledDot.h"
#include "widgets/WICtimer.h"

class WICcLED1 : public WICctrlBase, public WICtimer {
 public:
  WICcLED1() = default;
  ~WICcLED1() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // The whole LED.
  void redraw(GRCdisplay& display, const GRCpoint& origin) override;
  // One change between the two levels; the last change of a counted flash ends it.
  virtual void onExpiry();
  void onTimer(uint64_t now) override;

  // Ends any flashing; a new level reports code 0.
  void setLevel(int32_t newLevel);
  // With a period above 0: alternates between a and b every period, starting at a, for
  // count changes (below 1: without end).
  void flash(int32_t a, int32_t b, int32_t periodMs, int32_t count);
  void setColors(uint32_t background, uint32_t labelColour, uint32_t ringColour);
  // Stores the label and reports code 0.
  void setLabel(const QNTastrc& text);
  void setLayout(bool dotAtLeft, int32_t labelAlign, const uint8_t* fontData) {
    look_.setLayout(dotAtLeft, labelAlign, fontData);
  }

  int32_t level() const { return level_; }
  int32_t flashPeriod() const { return period_; }
  int32_t flashCount() const { return count_; }
  const WIClabelledDot& look() const { return look_; }

 private:
  WIClabelledDot look_;
  uint32_t labelColour_ = 0;
  uint32_t background_ = 0;
  uint32_t ringColour_ = 0;
  int32_t level_ = 0;
  int32_t period_ = 0;
  int32_t count_ = 0;
  int32_t levelA_ = 0;
  int32_t levelB_ = 0;
};
