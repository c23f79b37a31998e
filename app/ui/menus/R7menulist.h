// The main menu, the front panel's home window: a ring of six buttons (Status,
// Phonebook, Audio I/O, Setup, Help, History) around the unit's device name. A button
// brings its window up; Help shows the navigation help. Not the setup menu
// (R7setupEntry).
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "app/ui/framework/R7win.h"
#include "graphics/GRCfont.h"

class WICcButton2;

class R7menulist : public R7win {
 public:
  static constexpr int kButtons = 6;
  // The device name is cut to this width.
  static constexpr int32_t kNameWidth = 114;
  // The help text of the Help button.
  static constexpr int32_t kNavigationHelp = 36;

  explicit R7menulist(R7sysifc* sysifc);

  void redraw(GRCdisplay& display, const GRCpoint& origin) override;
  // The window's background, then the device name in the middle.
  void drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& area) override;
  void onButton(WICcButtonBase* button, int event) override;

  // Shows the name, cut to kNameWidth with "..."; the next redraw paints the whole menu.
  void setDeviceName(const QNTastrc& name);

  WICcButton2* buttons[kButtons] = {};
  QNTastr deviceName;
  bool nameChanged = false;

 private:
  GRCfont font_;
};
