// A formatted printer onto a display: what is printed collects in its own text console
// (GRCoutbuf) and is drawn at each flush, continuing after the text drawn before.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTprint.h"
#include "widgets/GRCoutbuf.h"

// Holds the console so that it exists before the printer that prints into it.
struct GRCprintConsole {
  GRCprintConsole(int capacity, const GRCfontlibBase* library, GRCdisplay* display)
      : console(capacity, library, display) {}
  GRCoutbuf console;
};

class GRCprint : private GRCprintConsole, public QNTprint {
 public:
  GRCprint(int capacity, const GRCfontlibBase* library, GRCdisplay* display)
      : GRCprintConsole(capacity, library, display), QNTprint(&console) {}

  void setDisplay(GRCdisplay* display) { console.setDisplay(display); }
  void setPosition(int32_t x, int32_t y);
  void place(int32_t x, int32_t y, int horizontal, int vertical);
  // Colour pair 0; a given, non-empty font name becomes font slot 0.
  void setStyle(uint32_t textColour, uint32_t background, const char* fontName);
  void setup(int32_t x, int32_t y, uint32_t textColour, uint32_t background, const char* fontName);
  GRCoutbuf& output() { return console; }
};
