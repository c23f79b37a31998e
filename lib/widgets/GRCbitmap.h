// Packed pixel data in memory drawn as a picture: 1 to 32 bits a pixel, rows starting on
// byte boundaries, optionally through a colour map, one value left transparent. Draws
// nothing unless the whole bitmap fits inside the display.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"
#include "graphics/GRCerrors.h"

class GRCbitmap : public GRCdrawPos {
 public:
  struct Descriptor {
    const uint8_t* data;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    uint32_t transparent;
  };

  GRCbitmap() = default;
  GRCbitmap(const GRCpoint& position, const GRCpoint& size, const uint8_t* pixelData, int32_t bits,
            uint32_t transparentValue, const uint32_t* map)
      : GRCdrawPos(position),
        bitsPerPixel(bits),
        data(pixelData),
        colourMap(map),
        width(size.x),
        height(size.y),
        transparent(transparentValue) {}
  GRCbitmap(const GRCpoint& position, const Descriptor& d, const uint32_t* map)
      : GRCbitmap(position, GRCpoint(d.width, d.height), d.data, d.bitsPerPixel, d.transparent,
                  map) {}

  void set(const GRCpoint& size, const uint8_t* pixelData, int32_t bits);
  void set(const Descriptor& d);
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  int32_t bitsPerPixel = 0;
  const uint8_t* data = nullptr;
  const uint32_t* colourMap = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t transparent = kGrcNoColour;
};
