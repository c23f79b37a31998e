/*
 * Passes position, alignment, colours and font on to the console's text object, which uses them
 * when the console is next flushed.
 */
#include "widgets/GRCprint.h"

void GRCprint::setPosition(int32_t x, int32_t y) {
  console.text().x = x;
  console.text().y = y;
}

void GRCprint::place(int32_t x, int32_t y, int horizontal, int vertical) {
  setPosition(x, y);
  console.text().setAlign(horizontal, vertical);
}

void GRCprint::setStyle(uint32_t textColour, uint32_t background, const char* fontName) {
  console.text().setColors(textColour, background, 0);
  // Without a usable name, slot 0 keeps its present font.
  if (fontName != nullptr && *fontName != '\0') console.text().setFont(fontName, 0);
}

void GRCprint::setup(int32_t x, int32_t y, uint32_t textColour, uint32_t background,
                     const char* fontName) {
  setPosition(x, y);
  setStyle(textColour, background, fontName);
}
