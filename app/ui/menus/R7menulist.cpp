/*
 * Builds the six-button ring from one table and turns each press back into the table row it came
 * from, which names the window to bring up. The button array runs parallel to the table, so a
 * button's index decides both its target and the two special cases. A new device name is cut to
 * fit, marked as changed and painted by the next redraw as part of the background.
 */
#include "app/ui/menus/R7menulist.h"

#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowIds.h"
#include "graphics/GRCtext.h"
#include "widgets/WICcButton.h"

namespace {

constexpr uint32_t kWhite = 15;
constexpr int32_t kLetterSpacing = 1;
constexpr int32_t kNoHelp = 0;

struct MenuButton {
  const char* caption;
  int32_t x;
  int32_t y;
  int32_t helpId;  // also the button's id; kNoHelp: no id and no help
  int32_t opens;   // the window a press brings up; the Setup and Help buttons decide
};

constexpr int32_t kSetupButton = 3;
constexpr int32_t kHelpButton = 4;

// In focus order.
constexpr MenuButton kMenu[R7menulist::kButtons] = {
    {"Status", 50, 2, 33, R7windowId::kStatus},
    {"Phonebook", 136, 2, 37, R7windowId::kContacts},
    {"Audio I/O", 186, 22, 35, R7windowId::kAudio},
    {"Setup", 136, 42, 34, R7windowId::kSetupMenu},
    {"Help", 50, 42, kNoHelp, R7windowId::kNone},
    {"History", 0, 22, 32, R7windowId::kHistory},
};

constexpr GRCpoint kButtonSize{70, 18};

}  // namespace

R7menulist::R7menulist(R7sysifc* model) : R7win(model), font_(model->font("F9x5p")) {
  for (int i = 0; i < kButtons; ++i) {
    WICcButton2* button = newButtonSized(kMenu[i].caption, kButtonSize, font_);
    button->x = kMenu[i].x;
    button->y = kMenu[i].y;
    // Help has no help text of its own, so it gets neither id nor message agent.
    if (kMenu[i].helpId != kNoHelp) {
      button->id = kMenu[i].helpId;
      button->messageAgent = this;
    }
    add(button, true, true);
    buttons[i] = button;
  }
}

void R7menulist::drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& area) {
  R7win::drawBackground(display, origin, area);
  GRCtext text;
  text.setFont(&font_, 0);
  text.setColors(kWhite, kTransparent, 0);
  text.setLetterSpacing(kLetterSpacing);
  text.setText(deviceName.text());
  text.place(origin, size(), 1, 1);
  display.draw(text);
}

void R7menulist::redraw(GRCdisplay& display, const GRCpoint& origin) {
  // The name belongs to the background, so a new one needs a full draw; clearing the flag first
  // makes that happen once per change.
  if (nameChanged) {
    nameChanged = false;
    draw(display, origin);
    return;
  }
  R7win::redraw(display, origin);
}

void R7menulist::onButton(WICcButtonBase* button, int event) {
  // Released before the event is tested, so the events ignored below release the button too.
  button->release();
  if (event != 0) return;
  int index = 0;
  while (index < kButtons && buttons[index] != button) ++index;
  if (index == kButtons) return;
  if (index == kHelpButton) {
    if (sysifc->popup != nullptr) sysifc->popup->showHelp(kNavigationHelp);
    return;
  }
  int32_t target = kMenu[index].opens;
  // While setupDone is 0, Setup (index 3) opens window 31, the wizard, instead of window 3.
  if (index == kSetupButton && sysifc->setupDone.get() == 0) target = R7windowId::kWizard;
  focusControl(target);
}

void R7menulist::setDeviceName(const QNTastrc& name) {
  deviceName = name;
  nameChanged = true;
  (void)font_.fitText(deviceName, kLetterSpacing, kNameWidth, "...");  // the cut text stays
  notify(kWicChanged, this);
}
