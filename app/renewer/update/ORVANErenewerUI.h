// The updater's front-panel screen, which is also its step list: every change of the
// list redraws the panel. In text mode it shows the last step's name and status,
// centred and wrapped, and prints them as a line on standard output; while a
// percentage is set it shows the warning text in the upper half and the progress bar
// in the lower half, sending only the changed areas. Without a working display the
// redraws go nowhere and the update goes on.
#pragma once

#include <memory>

#include "graphics/CHfrontpanelR7.h"
#include "graphics/GRCfontlib.h"
#include "graphics/GRCtext.h"
#include "renewer/update/QNTvknSwStatePT.h"
#include "widgets/WICcProgress.h"

class QNTprint;

class ORVANErenewerUI : public CHfrontpanelR7, public QNTvknSwStatePT {
 public:
  static constexpr const char* kWarning = "Programming flash memory\nDO NOT TURN OFF THE UNIT!";
  static constexpr const char* kFont = "F9x5m";
  static constexpr int kLineSpacing = 3;

  // console: where the step lines go (standard output unless given).
  explicit ORVANErenewerUI(QNTprint* console = nullptr);
  ~ORVANErenewerUI() override;

  // 0, or the front panel's code (the screen then draws into a canvas never shown).
  int open();
  void changed() override;

  const WICcProgress& bar() const { return bar_; }
  bool barMode() const { return barMode_; }
  // Display transfers (updates sent to the panel) so far.
  int updates() const { return updates_; }

 private:
  void send();
  void showLastStep();

  QNTprint* console_;
  GRCfontlibS fonts_;
  WICcProgress bar_;
  GRCtextf text_;
  std::unique_ptr<char[]> shown_;
  bool barMode_ = false;
  int updates_ = 0;
};
