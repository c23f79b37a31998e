// The progress bar: a capsule with a bar and a percentage label, shown by the updater's
// progress screen. The label's font (and font library) are set by the holder; without a
// font the bar is drawn without a label.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/GRCtext.h"
#include "widgets/WICctrlBase.h"

class WICcProgress : public WICctrlBase {
 public:
  WICcProgress() = default;
  // Takes the rectangle's position and size, reporting code 0 after each.
  explicit WICcProgress(const GRCrect& area);
  ~WICcProgress() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // draw, then the shown value becomes the value.
  void redraw(GRCdisplay& display, const GRCpoint& origin) override;
  // Writes the label's text ("%d %%" of 100 x value) into buffer, at most size bytes with
  // the NUL.
  virtual void formatLabel(char* buffer, size_t size);

  // Unchanged: nothing; above 1.0 stored as 1.0; below 0 means no bar. Reports code 0.
  void setValue(double newValue);
  double value() const { return value_; }
  double shownValue() const { return shown_; }
  void setColors(uint32_t background, uint32_t frame, uint32_t bar, uint32_t textOnBar,
                 uint32_t textOnBackground);

  GRCtextf label;

 private:
  double shown_ = -1.0;
  double value_ = -1.0;
  uint32_t background_ = 0;
  uint32_t frame_ = 15;
  uint32_t bar_ = 15;
  uint32_t textOnBar_ = 0;
  uint32_t textOnBackground_ = 15;
};
