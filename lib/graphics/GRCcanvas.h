// A display that can itself be drawn into another display: a blit of its pixels in its
// orientation, through its filter and mask plane or with its colour key.
#pragma once

#include <cstdint>

#include "graphics/GRCdisplay.h"
#include "graphics/GRCdrawable.h"
#include "graphics/GRCerrors.h"

class GRCfilter;

class GRCcanvas : public GRCdisplay, public GRCdrawPos {
 public:
  GRCcanvas() = default;
  // Own pixels of that size; a size component below 1 leaves it unsized.
  explicit GRCcanvas(const GRCpoint& size) : GRCdisplay(size) {}

  void draw(GRCdisplay& display, const GRCpoint& origin) override { drawTo(display, origin); }
  // Drawing into the canvas, as into any display.
  using GRCdisplay::draw;
  // The whole canvas blitted at origin; the blit's result.
  virtual int drawTo(GRCdisplay& display, const GRCpoint& origin);
  // A part of the canvas, cut to it, blitted at destination.
  int drawPart(GRCdisplay& display, const GRCpoint& sourcePos, const GRCpoint& size,
               const GRCpoint& destination);

  uint32_t orientation = 0;
  bool anchor = false;
  GRCfilter* filter = nullptr;
  uint32_t colourKey = kGrcNoColour;

 private:
  int blitTo(GRCdisplay& display, const GRCpoint& sourcePos, const GRCpoint& size, int32_t stride,
             const GRCpoint& destination);
};
