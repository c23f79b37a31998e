/*
 * Builds a settings window of three pages with four, four and one labelled rows, each control
 * attached to a system variable. The constructor does nearly all the work: helpers make a control
 * and attach it, addRow() places it, and closePage() hands the finished page to the window.
 * Afterwards values travel between controls and variables without further code here. The time-zone
 * selector is also read by R7popup to turn message times into local time.
 */
#include "app/ui/framework/R7setupSystem.h"

#include <vector>

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7sysifc.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcSlider1sv.h"
#include "widgets/WICcTextbox2sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

// The first character separates the items, and an item's position is its stored value. Inserting
// or reordering items would change the meaning of values already stored.
constexpr const char* kOffOn = ":Off:On";
constexpr const char* kSpeakerModes = ":Off:Key Clicks Only:Clicks + Sounds:Sounds Only";
constexpr const char* kRedialModes = ":Off:3 times:10 times:Forever";
constexpr const char* kDimTimeouts = ":Never:5 sec:1 min:10 min:1 hour";
constexpr const char* kStatusPages =
    ":Last Shown:Overview:CallStatus + GPIO:CallStatus + Codec:LAN Info:WAN Info"
    ":Wifi/WLAN Info:EVDO/UMTS Info:Version Info";
constexpr int32_t kSliderShades[3] = {3, 3, 12};

// The minutes of every time-zone item, in item order.
const int32_t* zoneValues() {
  // Built once and never changed afterwards, so the pointer returned below stays valid.
  static const std::vector<int32_t> values = [] {
    std::vector<int32_t> v;
    const char* p = R7setupSystem::kTimeZones;
    while (*p == ':') {
      v.push_back(R7setupSystem::zoneMinutes(p + 1));
      // Each item takes six characters, a colon, a sign and four digits; the loop ends at the
      // closing null character. An item of another length would break the walk.
      p += 6;
    }
    return v;
  }();
  return values.data();
}

}  // namespace

// Expects a sign and four digits and does not check them. "-0330" gives -(3 * 60 + 30) = -210,
// "+0545" gives 345; any sign other than '-' counts as plus.
int32_t R7setupSystem::zoneMinutes(const char* item) {
  auto digit = [item](int i) { return item[i] - '0'; };
  const int32_t minutes = (digit(1) * 10 + digit(2)) * 60 + digit(3) * 10 + digit(4);
  return item[0] == '-' ? -minutes : minutes;
}

// The model must not be null, since its fonts are read at once. Row numbers start again at 0 after
// each closePage().
R7setupSystem::R7setupSystem(R7sysifc* model) : R7win(model) {
  id = kId;
  defaultId = kSetupMenuId;
  setScrollbarWidth(kScrollbarWidth);
  labelFont_ = model->font("F9x5p");
  entryFont_ = model->font("F9x5m");

  Controls page;
  addRow(page, 0, "Autoanswer", choiceRow(kOffOn, QNNsysvar::AUTOANSWER));

  contrast = new WICcSlider1sv();
  contrast->setStyle(0, kContrastSteps);
  contrast->keyTranslator = &WICxltList;
  contrast->setFont(labelFont_);
  contrast->setTextColors(15, 15, 0, 15);
  contrast->setLook(uiPalette(), kSliderShades, kTransparent);
  contrast->setLabeller(nullptr);
  contrast->setLive(false);
  // Full contrast until the variable's value arrives.
  contrast->setSelection(kContrastSteps - 1);
  // Attached after the default selection, so that the default cannot overwrite a value the attach
  // delivers.
  contrast->attach(&sysifc->variables, QNNsysvar::kContrast, nullptr);
  addRow(page, 1, "Display contrast", contrast);

  speaker = choiceRow(kSpeakerModes, QNNsysvar::kSounds);
  addRow(page, 2, "Frontpanel Speaker", speaker);
  redialMode = choiceRow(kRedialModes, QNNsysvar::AUTOREDIAL);
  addRow(page, 3, "Redial Mode", redialMode);
  closePage(page);

  dimTimeout = choiceRow(kDimTimeouts, QNNsysvar::SCREENTIMO);
  addRow(page, 0, "Display dim timeout", dimTimeout);
  // The password clients give the core: shown as stars, replaced by what the user types.
  WICcTextbox2sv* password = textRow(QNNsysvar::PASSWD);
  password->setMasked(true);
  addRow(page, 1, "Remote ctrl password", password);
  addRow(page, 2, "NTP Server IP/Name", textRow(QNNsysvar::NTPSERVER));
  timeZone = newSelectorS(labelFont_);
  // Unlike the other selectors this one gets a value table, because the variable holds minutes and
  // not an item index. The table must run in the same order as the items.
  timeZone->setItems(kTimeZones, zoneValues());
  timeZone->setWrap(true);
  timeZone->attach(&sysifc->variables, QNNsysvar::TIMEZONE, nullptr);
  addRow(page, 3, "Timezone, UTC offset", timeZone);
  closePage(page);

  defaultStatusPage = choiceRow(kStatusPages, QNNsysvar::DEFSTATUS);
  addRow(page, 0, "Default Status Page", defaultStatusPage);
  closePage(page);
}

// The selector belongs to no page until addRow() takes it.
WICcMultiText1svU* R7setupSystem::choiceRow(const char* items, int32_t variable) {
  WICcMultiText1svU* selector = newSelectorU(labelFont_);
  selector->setItems(items, nullptr);
  selector->attach(&sysifc->variables, variable, nullptr);
  return selector;
}

WICcTextbox2sv* R7setupSystem::textRow(int32_t variable) {
  WICcTextbox2sv* entry = newTextEntry(entryFont_);
  entry->attach(&sysifc->variables, variable, nullptr);
  return entry;
}

void R7setupSystem::closePage(Controls& page) {
  addPage(page);
  // Must follow addPage(), so that the scroll bar reflects the page just added.
  updateScrollbar();
}

void R7setupSystem::addRow(Controls& page, int32_t row, const char* label, WICctrlBase* control) {
  (void)addLabelledRow(page, rowRect(row), label, kLabelWidth, labelFont_, control);
}

void R7setupSystem::onButton(WICcButtonBase* button, int /*event*/) {
  // Lets a pressed button come up again, so it does not stay down; a null button is ignored.
  if (button != nullptr && button->state() == WICcButtonBase::kPressed) button->release();
}
