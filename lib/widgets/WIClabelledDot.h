// The look that the indicator dot and the LED share: a rounded body, a label beside a
// round ring, and the dot inside the ring. Holds the label, the side of the dot, the
// label's alignment and its font; the colours come from the control that draws.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCpoint.h"

struct WIClabelledDot {
  // The dot's side, the label's horizontal alignment (GRCtext::place) and the font's data.
  void setLayout(bool atLeft, int32_t alignment, const uint8_t* fontData);
  // Where the ring's top-left corner lies for a control of that size at origin.
  GRCpoint ringAt(const GRCpoint& origin, const GRCpoint& size) const;
  // Body, label (when there is one) and ring.
  void drawBody(GRCdisplay& display, const GRCpoint& origin, const GRCpoint& size,
                uint32_t background, uint32_t labelColour, uint32_t ringColour);
  // The filled dot inside a ring of diameter d at ring.
  static void drawDot(GRCdisplay& display, const GRCpoint& ring, int32_t d, uint32_t colour);

  QNTastr label;
  bool dotAtLeft = true;
  int32_t labelAlign = 0;
  GRCfont font;
};
