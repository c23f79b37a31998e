// The vertical scroll bar beside a list: the position agent the list reports to, drawn
// as a rounded track with a frame and a thumb where the selection stands.
#pragma once

#include <cstdint>

#include "widgets/WICctrlBase.h"

class WICcScollIndic2 : public WICcPositionAgent {
 public:
  WICcScollIndic2() = default;
  WICcScollIndic2(uint32_t thumb, uint32_t frame, uint32_t track)
      : thumbColour(thumb), frameColour(frame), trackColour(track) {}
  ~WICcScollIndic2() override = default;

  // Track, frame and, once position, count and page are set, the thumb (never shorter
  // than it is wide).
  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  uint32_t thumbColour = 15;
  uint32_t frameColour = 10;
  uint32_t trackColour = 0;
};
