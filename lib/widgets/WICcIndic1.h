// A labelled round indicator with three states (off, on, dimmed) that can blink: the
// connection and server lights of the status pages. It blinks on its own timer, which
// the process-wide timer host runs.
#pragma once

#include <cstdint>

#include "widgets/WICctrlBase.h"
#include "widgets/WIClabelledDot.h"
#include "widgets/WICtimer.h"

class WICcIndic1 : public WICctrlBase, public WICtimer {
 public:
  enum State : int32_t { kOff = 0, kOn = 1, kDimmed = 2 };

  WICcIndic1() = default;
  ~WICcIndic1() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // Only the dot.
  void redraw(GRCdisplay& display, const GRCpoint& origin) override;
  // The blink: the phase flips, code 0, and the timer runs on with the period.
  virtual void onExpiry();
  void onTimer(uint64_t now) override;

  // Nothing when both are unchanged; else stores them, reports code 0 and (re)starts
  // the blinking: a state other than off with a period other than 0 blinks.
  void setState(int32_t newState, int32_t periodMs);
  void setLayout(bool dotAtLeft, int32_t labelAlign, const uint8_t* fontData) {
    look_.setLayout(dotAtLeft, labelAlign, fontData);
  }
  // Stores the label; the owner reports the change.
  void setLabel(const QNTastrc& text) { look_.label = text; }

  int32_t state() const { return state_; }
  int32_t blinkPeriod() const { return period_; }
  bool phaseShown() const { return shown_; }
  // The dot's colour, or -1 when no dot is drawn.
  int64_t dotColour() const;
  const WIClabelledDot& look() const { return look_; }

 private:
  WIClabelledDot look_;
  int32_t state_ = kOff;
  int32_t period_ = 0;
  bool shown_ = true;
};
