// The two call questions of the front panel, each a question of two or three lines in the
// upper 44 rows and two buttons in the bottom row: R7accept (id 28) comes up by itself
// for an incoming call and answers it with Accept or Reject; R7disconn (id 5) comes up
// with the disconnect key and hangs up on YES or on the disconnect key again. Either
// answer, Cancel or ESC brings up the main menu. The question is built at every draw,
// so it always shows the current call.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "app/ui/framework/R7win.h"
#include "graphics/GRCfont.h"

class WICcButton2;

// What the two windows share: the buttons' layout and the drawn question.
class R7question : public R7win {
 public:
  static constexpr GRCpoint kButtonSize{100, 15};
  static constexpr int32_t kButtonRow = 44;
  static constexpr int32_t kTextHeight = kScreenHeight - 20;

  // The first caption names the button created first, which takes the focus; left and
  // right are placed in that order across the bottom row.
  R7question(R7sysifc* sysifc, const char* firstCaption, const char* secondCaption,
             bool firstOnLeft);

  // The container (background and buttons), then the question.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  virtual QNTastr question() const = 0;

  WICcButton2* first = nullptr;
  WICcButton2* second = nullptr;

 private:
  GRCfont textFont_;
};

class R7accept : public R7question {
 public:
  explicit R7accept(R7sysifc* sysifc);

  QNTastr question() const override;
  void onButton(WICcButtonBase* button, int event) override;

  WICcButton2* acceptButton() const { return first; }
  WICcButton2* rejectButton() const { return second; }

  // Names the caller; set by the desktop for each incoming call.
  QNTastr caller;
};

class R7disconn : public R7question {
 public:
  explicit R7disconn(R7sysifc* sysifc);

  QNTastr question() const override;
  // The disconnect key in front of this window answers YES.
  void onKey(WICkeyMsg& message, bool toAgent) override;
  void onButton(WICcButtonBase* button, int event) override;

  WICcButton2* cancelButton() const { return first; }
  WICcButton2* yesButton() const { return second; }
};
