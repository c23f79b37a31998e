// The display writer base: sends rectangles of a display's pixels (32-bit words, 256 a
// row, the grey level in the low 4 bits) to the front panel. Not a drawing surface:
// the graphics code draws into its display and hands the changed rectangles here.
//
// update, updateAll and refresh walk a display's dirty list, so they are defined in
// the graphics library (lib/graphics/GRChwgeneric.cpp), which knows the display; a
// program that calls them links qn_graphics.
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

  // The display's dirty rectangles when it is the one sent last, else the whole
  // display; then commit, and the dirty list cleared when asked.
  void update(GRCdisplay& display, bool clearDirty);
  // The whole display, then commit, and the dirty list cleared when asked.
  void updateAll(GRCdisplay& display, bool clearDirty);
  // 0 when nothing was sent yet; else the whole last display again with force on,
  // commit, the dirty list cleared when asked, and 1.
  int refresh(bool clearDirty);

  GRCdisplay* lastDisplay = nullptr;  // the display sent last
};
