// Shows packed pixel data from memory (GRCbitmap); the data and the colour map stay
// with the caller, who keeps them alive.
#pragma once

#include <cstdint>

#include "widgets/GRCbitmap.h"
#include "widgets/WICctrlBase.h"

class WICcBitmap : public WICctrlBase {
 public:
  WICcBitmap() = default;
  ~WICcBitmap() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  void setBitmap(const GRCpoint& size, const uint8_t* data, int32_t bitsPerPixel,
                 const uint32_t* colourMap);

  const GRCbitmap& bitmap() const { return bitmap_; }

 private:
  GRCbitmap bitmap_;
};
