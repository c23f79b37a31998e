/*
 * Builds a page of four stacked buttons, the first serving as a title line, and turns presses on
 * the other three into requests to the system interface. The constructor leaves both bank buttons
 * unfocusable under placeholder captions. setVersions() later sets caption and focus together from
 * the reported versions, and may be called again with new ones. onButton() passes a request
 * straight on and then asks for the focus to move to the title.
 */
#include "app/ui/setup/R7setupSoftware.h"

#include "app/ui/framework/R7sysifc.h"
#include "widgets/WICcButton.h"

namespace {

// Focus modes of the bank buttons.
constexpr int32_t kNoFocus = 0;
constexpr int32_t kFocusable = 2;
// The title line's frame shades.
constexpr int32_t kTitleShades[3] = {8, 12, 12};

// The caption and focus of a bank button for its version text.
void showBank(WICcButton2* button, const QNTastrc& version, const char* reboot,
              const char* absent) {
  // Caption and focus change together in both branches, so a later report with a version makes the
  // button usable again.
  if (version.isEmpty()) {
    button->setText(absent);
    button->setFocusMode(kNoFocus);
    return;
  }
  QNTastr caption(reboot);
  caption.append(version);
  button->setText(caption);
  button->setFocusMode(kFocusable);
}

}  // namespace

R7setupSoftware::R7setupSoftware(R7sysifc* model) : R7win(model) {
  id = kId;
  defaultId = kSetupMenuId;
  setScrollbarWidth(kScrollbarWidth);
  const GRCfont font = model->font("Tah08p");
  // Addresses of the members, filled by the loop in row order; captions[] has to keep the same
  // order.
  WICcButton2** const buttons[] = {&title, &primary, &secondary, &reset};
  const char* const captions[] = {"Unknown Software", "Primary: not present",
                                  "Secondary: not present", "Reset to Defaults & Reboot NOW!"};
  Controls page;
  for (int row = 0; row < 4; ++row) {
    WICcButton2* button = newButton(font);
    button->setText(captions[row]);
    const GRCrect r = rowRect(row);
    button->x = r.x;
    button->y = r.y;
    button->setSize({r.w, r.h});
    add(button, true, true);
    page.add(button);
    *buttons[row] = button;
  }
  title->setLetterSpacing(1);
  title->setTextColors(0, 0, 0);
  title->setLook(uiPalette(), kTitleShades);
  primary->setLetterSpacing(1);
  primary->setFocusMode(kNoFocus);
  secondary->setLetterSpacing(1);
  secondary->setFocusMode(kNoFocus);
  addPage(page);
  updateScrollbar();
}

void R7setupSoftware::setVersions(const QNTastrc& primaryVersion, const QNTastrc& secondaryVersion,
                                  uint32_t runningBank) {
  QNTastr caption("Executing ");
  caption.append(runningBank != 0 ? "secondary" : "primary");
  caption.append(" software");
  title->setText(caption);
  showBank(primary, primaryVersion, "Reboot to Primary: ", "Primary software not present");
  showBank(secondary, secondaryVersion, "Reboot to Secondary: ", "Secondary software not present");
}

void R7setupSoftware::onButton(WICcButtonBase* button, int event) {
  if (button == nullptr) return;
  // Released before the event is looked at, so a pressed button does not stay down through the
  // early returns below.
  if (button->state() == WICcButtonBase::kPressed) button->release();
  if (event == 1) return;
  if (button == primary) {
    sysifc->requestReboot(true);
  } else if (button == secondary) {
    sysifc->requestReboot(false);
  } else if (button == reset) {
    sysifc->requestFactoryDefaults();
  } else {
    // The title is a button too, but it requests nothing.
    return;
  }
  title->notify(kWicTakeFocus, title);
}
