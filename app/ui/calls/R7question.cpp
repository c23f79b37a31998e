/*
 * Draws a question above two buttons and turns the answer into a call action. The base class
 * creates, places and draws; each derived window supplies the text through question() and acts in
 * onButton. Event 0 is the one that counts as an answer, and it ends by leaving the window through
 * focusControl(0).
 */
#include "app/ui/calls/R7question.h"

#include "app/common/CallStatus.h"
#include "app/ui/framework/R7sysifc.h"
#include "graphics/GRCtext.h"
#include "widgets/WICcButton.h"
#include "widgets/WICkeyxlt.h"

namespace {

constexpr uint32_t kWhite = 15;
constexpr int16_t kLineSpacing = 3;
constexpr uint16_t kLetterSpacing = 2;

}  // namespace

R7question::R7question(R7sysifc* model, const char* firstCaption, const char* secondCaption,
                       bool firstOnLeft)
    : R7win(model), textFont_(model->font("Tah10p")) {
  const GRCfont buttonFont = model->font("F9x5p");
  first = newButtonSized(firstCaption, kButtonSize, buttonFont);
  second = newButtonSized(secondCaption, kButtonSize, buttonFont);
  add(first, true, true);
  add(second, true, true);
  if (firstOnLeft) {
    // Only the placing differs between the branches; the order of the add calls above stays the
    // same. R7accept passes false, so Accept is created first but sits right of Reject.
    WICarrangeRow(kScreenWidth, kButtonRow, {first, second});
  } else {
    WICarrangeRow(kScreenWidth, kButtonRow, {second, first});
  }
}

void R7question::draw(GRCdisplay& display, const GRCpoint& origin) {
  WICcontainer::draw(display, origin);
  // Kept in a local so that the characters exist until the drawing below is done.
  const QNTastr shown = question();
  GRCtext text;
  text.setFont(&textFont_, 0);
  text.setColors(kWhite, kTransparent, 0);
  text.setLineSpacing(kLineSpacing);
  text.setLetterSpacing(kLetterSpacing);
  text.setText(shown.text());
  // Leaves the bottom 20 rows to the buttons.
  text.place(origin, {width, height - 20}, 1, 1);
  display.draw(text);
}

// Incoming call

R7accept::R7accept(R7sysifc* model) : R7question(model, "Accept", "Reject", false) {}

QNTastr R7accept::question() const {
  QNTastr text("Accept call from:\n");
  text += caller;
  return text;
}

void R7accept::onButton(WICcButtonBase* button, int event) {
  button->release();
  if (event != 0) return;
  // Any button other than Accept answers with false, a rejection.
  sysifc->answerCall(button == acceptButton());
  focusControl(0);
}

// Disconnect

R7disconn::R7disconn(R7sysifc* model) : R7question(model, "Cancel", "YES", true) {}

QNTastr R7disconn::question() const {
  if (sysifc->callState == QNNcallState::kIdle) return "Currently not connected!";
  QNTastr text("Do you want to disconnect from:\n");
  text += sysifc->peerName;
  return text;
}

void R7disconn::onKey(WICkeyMsg& message, bool toAgent) {
  // The base class goes first, so the disconnect key counts as YES only if nothing there has
  // handled it.
  R7win::onKey(message, toAgent);
  if (message.handled || toAgent || keyTranslator == nullptr) return;
  if (keyTranslator->translate(message) != kKeyDisconnect) return;
  message.handled = true;
  // Takes the same path as a press of YES, so the key also hangs up and leaves the window.
  onButton(yesButton(), 0);
}

void R7disconn::onButton(WICcButtonBase* button, int event) {
  button->release();
  if (event != 0) return;
  if (button == yesButton()) sysifc->hangUp();
  focusControl(0);
}
