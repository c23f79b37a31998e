// A level bar for the audio levels of the idle screens and the status page. Its repaint
// writes only the pixels between the level it shows and the new one, straight into the
// display, and records that one rectangle: a level change costs a few rows, not a
// repaint of the whole bar. A full draw runs when the meter is inactive (or was drawn
// so) and when something else dirtied its area.
#pragma once

#include <cstdint>

#include "widgets/WICctrlBase.h"

class WICcMeter : public WICctrlBase {
 public:
  enum Style : int32_t {
    kUpwards = 0,
    kDownwards = 1,
    kRightwards = 2,
    kLeftwards = 3,
  };

  WICcMeter() = default;
  ~WICcMeter() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  void redraw(GRCdisplay& display, const GRCpoint& origin) override;

  // The pattern holds one colour per pixel across the bar; it is not copied and must
  // hold at least as many colours as the bar is thick (none: the bar is not painted).
  void setStyle(int32_t newStyle, const uint32_t* newPattern);
  // Cut to 0..1; code 0 when it differs from the level shown or the meter is inactive.
  void setLevel(double newLevel);
  void setInactive(bool on);
  void setColors(uint32_t background, uint32_t frame);

  double level() const { return level_; }
  double drawnLevel() const { return drawn_; }
  int32_t style() const { return style_; }
  bool inactive() const { return inactive_; }

 private:
  // Paints the difference between the drawn level and the level.
  void update(GRCdisplay& display, const GRCpoint& origin);
  // One run of the bar's growth (a row across a vertical bar, a column span along a
  // horizontal one), only where it lies inside the display.
  void paintGrowth(GRCdisplay& display, const GRCrect& area, bool vertical) const;

  double drawn_ = 0.0;
  double level_ = 0.0;
  int32_t style_ = kUpwards;
  const uint32_t* pattern_ = nullptr;
  uint32_t background_ = 3;
  uint32_t frame_ = 12;
  bool inactive_ = false;
  bool drawnInactive_ = false;
};
