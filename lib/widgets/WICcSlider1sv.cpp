/*
 * Converts between variable values and slider steps in 64-bit arithmetic, and decides which
 * selection changes mark the variable.
 */
#include "widgets/WICcSlider1sv.h"

int WICcSlider1sv::set(int32_t v) {
  // The division truncates: with scale 5 and offset 2, values 35 and 37 both select step 5, which
  // reads back as 35.
  if (scale_ != 0) setSelection(static_cast<int32_t>(int64_t{v} / scale_ - offset_));
  return 0;
}

int32_t WICcSlider1sv::get() const {
  return static_cast<int32_t>((int64_t{selection()} + offset_) * scale_);
}

void WICcSlider1sv::selectionChanged(int32_t newLine, int direction) {
  WICcSlider1::selectionChanged(newLine, direction);
  if (live_ ? direction != kWicCommitted
            : direction == kWicCommitted && newLine != savedSelection())
    markChanged();
}
