// The system page of the setup menu (window 14): automatic answering, display contrast,
// the front-panel speaker, the redial mode, the display dim time-out, the remote-control
// password, the time server, the time zone and the status page shown first. Every
// control is bound to its system variable; the front panel, the popup, the buddy editor
// and the status window read the controls below.
#pragma once

#include <cstdint>

#include "app/ui/framework/R7win.h"

class WICcSlider1sv;
class WICcMultiText1svS;
class WICcMultiText1svU;
class WICcTextbox2sv;

class R7setupSystem : public R7win {
 public:
  static constexpr int32_t kId = R7winId::kSystemSetup;
  // ESC goes back to the setup menu.
  static constexpr int32_t kSetupMenuId = 3;
  static constexpr int32_t kLabelWidth = 128;
  static constexpr int32_t kContrastSteps = 20;
  // The time-zone items: "+0000" .. "+1400", then "-1200" .. "-0100".
  static constexpr const char* kTimeZones =
      ":+0000:+0100:+0200:+0300:+0330:+0400:+0430:+0500:+0530:+0545:+0600:+0630:+0700:+0800"
      ":+0830:+0845:+0900:+0930:+1000:+1030:+1100:+1130:+1200:+1245:+1300:+1345:+1400:-1200"
      ":-1100:-1000:-0930:-0900:-0800:-0700:-0600:-0500:-0430:-0400:-0330:-0300:-0230:-0200"
      ":-0100";
  static constexpr int32_t kTimeZoneCount = 43;

  explicit R7setupSystem(R7sysifc* model);
  ~R7setupSystem() override = default;

  // The page has no buttons: a pressed control only goes back to unpressed.
  void onButton(WICcButtonBase* button, int event) override;

  // The minutes of a time-zone item text ("+0545" 345, "-0930" -570).
  static int32_t zoneMinutes(const char* item);

  WICcSlider1sv* contrast = nullptr;
  WICcMultiText1svU* speaker = nullptr;
  WICcMultiText1svU* dimTimeout = nullptr;
  WICcMultiText1svS* timeZone = nullptr;
  WICcMultiText1svU* defaultStatusPage = nullptr;
  WICcMultiText1svU* redialMode = nullptr;

 private:
  // Adds a labelled row holding control at row of the page being built.
  void addRow(Controls& page, int32_t row, const char* label, WICctrlBase* control);
  // A selector of the items (values 0, 1, ...) bound to an unsigned variable.
  WICcMultiText1svU* choiceRow(const char* items, int32_t variable);
  // A text entry bound to a text variable.
  WICcTextbox2sv* textRow(int32_t variable);
  // Closes the page being built.
  void closePage(Controls& page);

  GRCfont labelFont_;
  GRCfont entryFont_;
};
