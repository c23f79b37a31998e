/*
 * Lets the user pick a network from a scan or type one in, then restart the WiFi interface.
 * setNetworks packs each result's level and encryption into the item's flags, and drawItem unpacks
 * them to paint the line. The settings page makes itself the agent of the browse page's list, so a
 * committed line arrives in its valueChanged, which fills in name and method and takes the focus
 * back. A browse page therefore has to exist before the settings page that is to listen to it.
 */
#include "app/ui/setup/R7networkWifi.h"

#include <algorithm>

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7pageRows.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowIds.h"
#include "app/ui/setup/R7network.h"
#include "graphics/GRCboxB.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICcTextbox2sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

// Indexed by the encryption code, so the order is fixed: code 2 is "WPA" and code 4 is "?".
constexpr const char* kEncryptionTexts[] = {"-", "WEP", "WPA", "WPA2", "?"};
constexpr int32_t kEncryptionCount = sizeof(kEncryptionTexts) / sizeof(kEncryptionTexts[0]);
constexpr int32_t kMaxLevel = 255;
constexpr uint32_t kIdleGauge = 12;
constexpr uint32_t kEditingGauge = 15;
// The lines must stay in the order of the Method enum, because methodOf returns those numbers to
// select a line here.
constexpr const char* kMethods = ":None:WEP-String:WEP-Hexnum:WPA/WPA2-String:WPA/WPA2-Hexnum";
constexpr const char* kChangeInterface =
    "Please change the 'Streaming Interface' to 'Wifi/WLAN' in the 'Setup' menu.";
constexpr int32_t kWifiInterface = 2;

}  // namespace

// The list

const char* SSIDlist::encryptionText(int32_t code) {
  return code >= 0 && code < kEncryptionCount ? kEncryptionTexts[code] : "";
}

int32_t SSIDlist::itemFlags(const WifiScanResult& result) {
  // The level is a signed 16-bit number: a negative one keeps its sign in the flags.
  const int32_t level = static_cast<int16_t>(result.level);
  // Level 200 with code 3 gives 200 * 256 | 3 = 51203. Level -1 gives -256 | 3 = -253, from which
  // drawItem gets back -1 by the shift and 3 by the mask.
  return level * 256 | static_cast<int32_t>(result.encryption & 0xFF);
}

int32_t SSIDlist::barWidth(int32_t level) {
  // Multiplying before dividing keeps the fraction: level 128 gives 3072 / 255 = 12 pixels. Levels
  // 1 to 10 round down to 0 and show no bar.
  return std::clamp(level, 0, kMaxLevel) * kBarTrack / kMaxLevel;
}

void SSIDlist::drawItem(GRCdisplay& display, const GRCpoint& at, const GRCpoint& size,
                        const Rec& item, int flags) {
  const int32_t inset = textInset();
  uint32_t gauge = kIdleGauge;
  if (isEditing()) {
    gauge = kEditingGauge;
    // The selected line is highlighted only while the list is being edited; its gauge then takes
    // the highlight colour too, so it blends into the box.
    if ((flags & kSelectedLine) != 0) {
      GRCroundrectF box(at, size, highlightColour(), 0);
      display.draw(box);
      gauge = highlightColour();
    }
  }
  GRCboxB frame({at.x + inset, at.y}, {kGaugeWidth, size.y}, 0, 1);
  display.draw(frame);
  GRCboxF body({at.x + inset + 1, at.y + 1}, {kGaugeWidth - 2, size.y - 2}, gauge);
  display.draw(body);
  const int32_t bar = barWidth(item.flags >> 8);
  if (bar > 0) {
    // Two pixels are left free on each side: 28 - 4 is the 24 of kBarTrack, so a full bar ends
    // just inside the frame.
    GRCboxF level({at.x + inset + 2, at.y + 2}, {bar, size.y - 4}, 0);
    display.draw(level);
  }

  GRCfont shownFont = font();
  GRCtext text;
  text.setFont(&shownFont, 0);
  text.setColors(textColour(state()), kGrcNoColour, 0);
  text.setLetterSpacing(static_cast<uint16_t>(std::max(letterSpacing(), 0)));
  const char* encryption = encryptionText(item.flags & 0xFF);
  if (encryption[0] != 0) {
    text.setText(encryption);
    text.place({at.x + inset + kEncryptionColumn, at.y}, {kEncryptionColumn, size.y}, 0, 1);
    display.draw(text);
  }
  // The name is shortened in a local string, since valueChanged needs the item's full text as the
  // ESSID.
  QNTastr name = item.text;
  (void)shownFont.fitText(name, letterSpacing(), size.x - kNameColumn, "...");
  // A network without a name still shows its gauge and encryption, which are already drawn.
  if (name.isEmpty()) return;
  text.setText(name.text());
  text.place({at.x + inset + kNameColumn, at.y}, {size.x - kNameColumn - inset, size.y}, 0, 1);
  display.draw(text);
}

// The browse page

R7networkSSID::R7networkSSID(R7sysifc* model) : R7win(model) {
  defaultId = R7windowId::kWifi;
  R7pageRows rows(*this);
  list = new SSIDlist();
  rows.styleList(*list, nullptr);
  list->keyTranslator = &WICxltSelector;
  // The list's 248 pixels end where the 8 pixel wide indicator begins.
  list->setSize({248, kScreenHeight});
  add(list, true, true);
  indicator = rows.listIndicator(*list, GRCrect(248, 0, 8, kScreenHeight));
}

void R7networkSSID::setNetworks(const QNTvector<WifiScanResult>& results) {
  list->clearItems();
  for (int32_t i = 0; i < results.count(); ++i) {
    const WifiScanResult& r = *results.at(i);
    list->addItem(r.ssid, SSIDlist::itemFlags(r), 0);
  }
  list->setSelection(0);
  list->setEditing(true);
  list->updateIndicator();
}

// The WiFi page

int32_t R7networkWifi::methodOf(int32_t encryptionCode) {
  // A scan does not tell how the key will be typed, so the string variants are chosen; the hex
  // ones are left to the user. Codes 0 and 4 and unknown ones give kNone.
  switch (encryptionCode) {
    case 1: return kWepString;
    case 2:
    case 3: return kWpaString;
    default: return kNone;
  }
}

R7networkWifi::R7networkWifi(R7sysifc* model, R7networkSSID* browsePage)
    : R7win(model), browse(browsePage) {
  if (browse != nullptr) {
    browse->list->agent = this;
    browse->list->tag = 0;
  }
  defaultId = R7windowId::kNetwork;
  setScrollbarWidth(kScrollbarWidth);
  R7pageRows rows(*this);
  browseButton = rows.button("Browse SSIDs...", rowRect(0));
  essid = rows.textEntry(QNNsysvar::WIFIESSID);
  rows.row(1, "ESSID Network Name", kLabelWidth, essid);
  encryption = rows.selectorU(kMethods, QNNsysvar::WIFIPROTO);
  rows.row(2, "Encryption Method", kLabelWidth, encryption);
  key = rows.textEntry(QNNsysvar::WIFIKEY, true);
  rows.row(3, "Pwd String/Hex number", kLabelWidth, key);
  rows.closePage();
  activateButton = rows.button("Activate Settings!", rowRect(0));
  rows.closePage();
}

void R7networkWifi::onButton(WICcButtonBase* button, int event) {
  if (event == 1) return;
  // Released before the focus moves to another window.
  button->release();
  if (button == browseButton) {
    focusControl(R7windowId::kWifiList);
    return;
  }
  if (button != activateButton) return;
  R7restartIfStreaming(*this, kWifiInterface, kChangeInterface);
}

void R7networkWifi::valueChanged(WICctrlBase* control, int /*tag*/, int /*oldValue*/, int newValue,
                                 int direction) {
  if (direction != kWicCommitted || browse == nullptr || control != browse->list) return;
  // The committed line (the list moves its selection there after this report).
  const WICcMultiTxtBase::Rec* chosen = browse->list->item(newValue);
  if (chosen == nullptr) return;
  // An unchanged name is not marked as changed. The key is left as it was in either case.
  if (!chosen->text.equals(essid->text())) {
    essid->setText(chosen->text);
    essid->markChanged();
  }
  (void)encryption->selectAndStore(methodOf(chosen->flags & 0xFF));
  focusControl(R7windowId::kWifi);
}
