// A BMP file image in memory (uncompressed, 1, 4, 8 or 24 bits a pixel, bottom-up)
// drawn as a picture, optionally through a colour map of the shape's own instead of the
// image's colour table; one value left transparent. Draws nothing unless the whole
// picture fits inside the display and inside the file size its header gives.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"
#include "graphics/GRCerrors.h"

class GRCbmpshape : public GRCdrawPos {
 public:
  GRCbmpshape() = default;
  // The image is used only when checkHeader accepts it.
  GRCbmpshape(const GRCpoint& position, const uint8_t* bmp, uint32_t transparentValue,
              const uint32_t* map);

  // The check's result; the shape keeps the image only when it is 0.
  int setImage(const uint8_t* bmp);
  // 2, 16, 256 or 16777216 by the bit count; 0 without image, -1 for another count.
  int32_t colourCount() const;
  // 0, or -1 to -9 for the first header field that is refused.
  static int checkHeader(const uint8_t* bmp);
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  const uint32_t* colourMap = nullptr;
  uint32_t transparent = kGrcNoColour;
  const uint8_t* image() const { return image_; }

 private:
  const uint8_t* image_ = nullptr;
};
