// Saves an area of a display and puts it back later (what lies under a popup). The
// buffer is kept for the next capture when it is large enough.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GRCdrawable.h"
#include "graphics/GRCrect.h"

class GRCpicswap : public GRCdrawPos {
 public:
  GRCpicswap() = default;
  // No centring.
  GRCpicswap(const GRCpoint& position, const GRCpoint& size)
      : GRCdrawPos(position), w(size.x), h(size.y) {}

  void setSize(const GRCpoint& size);
  // Saves the area (x, y, w, h) row by row; pixels of it outside the display are saved
  // as kGrcKeepPixel, so putting the area back leaves them alone.
  void capture(const GRCdisplay& display);
  void capture(const GRCdisplay& display, const GRCrect& area);
  void release();
  // Puts the saved area back at origin, cut at the right and bottom edges, leaving out
  // kGrcKeepPixel. Records the part put back.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  bool captured() const { return captured_; }
  int32_t capacity() const { return capacity_; }
  uint32_t* buffer() { return buffer_.get(); }

  int32_t w = 0;
  int32_t h = 0;

 private:
  bool captured_ = false;
  std::unique_ptr<uint32_t[]> buffer_;
  int32_t capacity_ = 0;
};
