// The message box of the front panel: notices of the core, messages of the windows and
// the help texts, word-wrapped in a list the knob scrolls, with a scroll indicator. A
// message that arrives while another is on screen stacks the shown one (newest first, at
// most 29), which comes back when the new one is dismissed. A message's type lets its
// sender withdraw it; the user interface's own messages have type 0.
// Single-threaded: it lives on the user interface's select loop.
#pragma once

#include <cstdint>
#include <deque>

#include "QNFTlib/strings/QNTastr.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICcontainer.h"

class R7desktop;
class R7sysifc;

class R7popup : public WICcontainer {
 public:
  // One stacked message.
  struct M {
    QNTastr text;
    int32_t type = 0;
  };

  static constexpr int32_t kMaxStacked = 29;
  // A time line's format: year-month-day hour:minute:second.
  static constexpr uint32_t kTimeFlags = 11;
  static constexpr const char* kFontName = "Tah10p";

  R7popup(R7sysifc* model, R7desktop* desktop);
  ~R7popup() override;

  void onKey(WICkeyMsg& message, bool toAgent) override;
  bool setFocus(bool on) override;
  // The list and the indicator cover the popup: nothing to paint.
  void drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& area) override;

  // Shows text; a time above 0 (microseconds since 1601, UTC) adds a line with the local
  // date and time under the system page's time zone. A shown message is stacked.
  void show(const QNTastrc& text, uint64_t time, int32_t type);
  void showText(const QNTastrc& text) { show(text, 0, 0); }
  // Withdraws the messages of a type (below 1: all of them); only while on top.
  void dismiss(int32_t type);
  // The help text of an id (the fall-back text for an id without one).
  void showHelp(int32_t helpId);

  // The time line a message of that time gets under an offset in minutes.
  static QNTastr timeLine(uint64_t time, int32_t offsetMinutes);
  // The minutes of the system page's time-zone selector, 0 when there is none.
  int32_t timeZoneMinutes();
  // Whether the popup is its desktop's topmost visible child.
  bool isOnTop() const;

  const QNTastr& text() const { return current_; }
  int32_t type() const { return type_; }
  const std::deque<M>& stack() const { return stack_; }
  WICcMultiText1& textList() { return list_; }
  WICcScollIndic2& indicator() { return indicator_; }

 private:
  // Shows the newest stacked message, or hides the popup when there is none.
  void popOrHide();
  void hide();

  WICcScollIndic2 indicator_;
  WICcMultiText1 list_;
  std::deque<M> stack_;
  QNTastr current_;
  R7desktop* desktop_;
  R7sysifc* model_;
  int32_t type_ = -1;
};
