// The display writer base: sends rectangles of a display's pixels (32-bit words, 256 a
// row, the grey level in the low 4 bits) to the front panel. Not a drawing surface:
// the graphics code draws into its display and hands the changed rectangles here.
#pragma once

#include <cstdint>

class GRCdisplay;

class GRChwgeneric {
 public:
  struct Rect {
    int x, y, w, h;
  };
  struct Size {
    int w, h;
  };

  virtual ~GRChwgeneric() = default;

  // Sends one rectangle; true asks the caller's update loop to stop (nothing more can
  // be sent).
  virtual bool writeRect(const uint32_t* frame, const Rect& rect, const Size& size, bool force) = 0;
  // Called after every update.
  virtual void commit() {}

  const GRCdisplay* lastDisplay = nullptr;  // the display sent last
};
