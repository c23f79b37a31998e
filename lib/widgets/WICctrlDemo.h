// A small demonstration control: an ellipse in a random colour that reacts to keys
// (close, recolour, hide, show, move). No window of the user interface creates it; it
// shows how a control takes keys and focus.
#pragma once

#include <cstdint>

#include "widgets/WICctrlBase.h"

class WICctrlDemo : public WICctrlBase {
 public:
  // Logical key codes (through the key translator).
  enum Key : int {
    kClose = 0,
    kRecolour = 1,
    kHide = 2,
    kShow = 3,
    kLeft = 4,
    kRight = 5,
    kUp = 6,
    kDown = 7,
  };

  // a and b are kept and not used; with deleteOnClose the close key deletes the control
  // (which must then have been made with new).
  WICctrlDemo(int32_t a, int32_t b, bool deleteOnClose);
  ~WICctrlDemo() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  void onKey(WICkeyMsg& message, bool toAgent) override;
  // Takes a new colour whether the focus comes or goes; always true.
  bool setFocus(bool on) override;

  void newColour();
  // Only to a position with both coordinates 0 or more that keeps the control inside its
  // parent (when it has one).
  void moveTo(const GRCpoint& position);

  uint32_t colour() const { return colour_; }
  int32_t valueA() const { return a_; }
  int32_t valueB() const { return b_; }

  bool filled = true;

 private:
  uint32_t colour_;
  int32_t a_;
  int32_t b_;
  bool deleteOnClose_;
};
