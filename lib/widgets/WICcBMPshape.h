// Shows a BMP file image from memory (GRCbmpshape); the image and the colour map stay
// with the caller, who keeps them alive.
#pragma once

#include <cstdint>

#include "widgets/GRCbmpshape.h"
#include "widgets/WICctrlBase.h"

class WICcBMPshape : public WICctrlBase {
 public:
  WICcBMPshape() = default;
  ~WICcBMPshape() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // Stores the colour map, then the image: GRCbmpshape::checkHeader's answer.
  int setImage(const uint8_t* image, const uint32_t* colourMap);

  const GRCbmpshape& shape() const { return shape_; }

 private:
  GRCbmpshape shape_;
};
