/*
 * Builds the pages of status widgets once, in the constructor, and then turns pushed values into
 * levels, lamps and texts, whichever page is showing. Values that appear on two pages have a
 * widget on each, and their setters write both. Some reports are also remembered for later: the
 * last call state and its UTC time for a change of time zone, the TL and AES lock states for a
 * change of source, and the decoder's receive rate for the coding text. A lost receive lock takes
 * a detour through lockTimer, so short dropouts never reach the lamp.
 */
#include "app/ui/status/R7status.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "app/common/CallStatus.h"
#include "app/common/CodecTables.h"
#include "app/common/IPClogger.h"
#include "app/common/SharedNames.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "app/ui/status/R7statusIcons.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCtext.h"
#include "platform/system/SystemControl.h"
#include "widgets/QNTstringPool.h"
#include "widgets/WICcMultiText1sv.h"

namespace {

// The protocol of message 39.
constexpr uint32_t kProtocolSip = 2;
// Blink periods of the connect indicator while a call is being set up.
constexpr int32_t kAcceptedBlinkMs = 1000;
constexpr int32_t kConnectingBlinkMs = 750;
constexpr int32_t kRingingBlinkMs = 500;

constexpr uint32_t kWhite = 15;
constexpr int32_t kLedOn = 15;
constexpr int32_t kLedOff = 0;
constexpr int32_t kFlashMs = 500;
constexpr int32_t kTlFlashes = 3;
constexpr int32_t kAesFlashes = 5;
constexpr uint32_t kSources = 5;
constexpr int32_t kSipOkFirst = 200;
constexpr int32_t kSipOkLast = 209;
constexpr int32_t kUsPerMinute = 60'000'000;

// One colour for each pixel row across a meter, white at the top.
constexpr uint32_t kMeterPattern[6] = {0xFFFFFF, 0xDDDDDD, 0xBBBBBB, 0x999999, 0x777777, 0x555555};
constexpr int32_t kLevelWidth = 89;
constexpr int32_t kQualityWidth = 60;
constexpr int32_t kMeterHeight = 10;
constexpr int32_t kXmtMeterX = 20;
constexpr int32_t kRcvMeterX = 136;
constexpr int32_t kMeterLabelWidth = 26;
constexpr int32_t kQualityLabelGap = 2;
constexpr int32_t kQualityLabelWidth = 68;
constexpr int32_t kGpioX = 51;
constexpr int32_t kGpioStep = 25;
constexpr int32_t kGpioInY = 43;
constexpr int32_t kGpioOutY = 54;

// The cell of each source: analog, TL, AES/EBU, TL and AES/EBU with fail-over.
constexpr int32_t kSourceCells[kSources] = {R7status::kCellAnalog, R7status::kCellTL,
                                            R7status::kCellAes, R7status::kCellTL,
                                            R7status::kCellAes};

// Indexed by the NAT type. The null ends the list, since set() is given no count.
const char* const kNatNames[] = {
    "None",        "No 2nd IP",   "Full cone", "IP restricted", "Port restricted",
    "Symmetric 1", "Symmetric 2", nullptr};

// Filled on the first call and shared from then on.
const QNTtextList& natNames() {
  static const QNTtextList list = [] {
    QNTtextList names;
    names.set(kNatNames);
    return names;
  }();
  return list;
}

int64_t systemClockUs() { return platform::systemControl().clockUs(); }

void log(R7sysifc* model, const std::string& line) {
  // Without a logger the line is dropped.
  if (model->logger != nullptr) model->logger->logLine(1, line);
}

// Draws text in the box, aligned horizontally (0 left, 1 centred) and centred vertically.
void drawLabel(GRCdisplay& display, GRCfont& font, const char* text, const GRCpoint& at,
               const GRCpoint& size, int horizontal) {
  GRCtext label;
  label.setFont(&font, 0);
  // The transparent background leaves what is already drawn behind the text.
  label.setColors(kWhite, R7win::kTransparent, 0);
  label.setText(text);
  label.place(at, size, horizontal, 1);
  display.draw(label);
}

}  // namespace

R7status::R7status(R7sysifc* model) : R7win(model), clock(systemClockUs) {
  // The agent has to be set before the first start(), or the expiry would not reach onTimer().
  lockTimer.agent = this;
  setScrollbarWidth(kScrollbarWidth);
  font_ = model->font("F9x5p");
  monoFont_ = model->font("F9x5m");
  smallFont_ = model->font("F8x4p");
  (void)iconSheet.loadMemory(kStatusIconSheet, kStatusIconSheetSize, QNTpicDec::Readers::kBmpOnly);
  // The fonts and the icon sheet are loaded above because the builders use them. The order of
  // these calls gives the pages their numbers, which drawBackground() and the default status page
  // rely on.
  buildOverview();
  buildCallStatus();
  buildCodecPage();
  buildInterfacePages();
  buildVersionPage();
}

// The timer reports to this window, so it is stopped before the window goes away.
R7status::~R7status() { lockTimer.stop(); }

// Construction

void R7status::closePage(Controls& page) {
  addPage(page);
  updateScrollbar();
}

WICcMeter* R7status::newMeter(Controls& page, int32_t x, int32_t y, int32_t w) {
  auto* meter = new WICcMeter();
  meter->setStyle(WICcMeter::kRightwards, kMeterPattern);
  meter->x = x;
  meter->y = y;
  meter->setSize({w, kMeterHeight});
  add(meter, true, true);
  page.add(meter);
  return meter;
}

WICcIndic1* R7status::newIndicator(Controls& page, const char* label, const GRCrect& area) {
  auto* indicator = new WICcIndic1();
  indicator->setLabel(label);
  indicator->setLayout(true, 1, font_.data());
  indicator->x = area.x;
  indicator->y = area.y;
  indicator->setSize({area.w, area.h});
  add(indicator, true, true);
  page.add(indicator);
  return indicator;
}

WICcInfo1* R7status::newInfo(Controls& page, const char* symbol, const GRCrect& area,
                             const char* text, const GRCfont& font) {
  auto* info = new WICcInfo1(symbol);
  info->setFont(1, font);
  info->x = area.x;
  info->y = area.y;
  info->setSize({area.w, area.h});
  if (text != nullptr) info->setText(text);
  add(info, true, true);
  page.add(info);
  return info;
}

WICcPicshow* R7status::newIcon(Controls& page) {
  auto* icon = new WICcPicshow();
  (void)icon->loadPictures(&iconSheet);  // a sheet that does not load leaves an empty icon
  icon->x = 0;
  icon->y = 1;
  // The analog cell stands until setSource() brings a known source.
  icon->setPicture(kCellAnalog);
  add(icon, true, true);
  page.add(icon);
  return icon;
}

void R7status::buildOverview() {
  Controls page;
  xmtLeft = newMeter(page, kXmtMeterX, 0, kLevelWidth);
  xmtRight = newMeter(page, kXmtMeterX, 9, kLevelWidth);
  rcvLeft = newMeter(page, kRcvMeterX, 0, kLevelWidth);
  rcvRight = newMeter(page, kRcvMeterX, 9, kLevelWidth);
  sourceIcon = newIcon(page);
  connectIndicator = newIndicator(page, "Connect", GRCrect(0, 21, 76, 21));
  lanIndicator = newIndicator(page, "LAN", GRCrect(78, 21, 38, 10));
  wanIndicator = newIndicator(page, "WAN", GRCrect(78, 32, 38, 10));
  // Each label's box is the lamp's width less its ring and end: wide enough for "TAVIX",
  // with SIP and Tessline moved right by what that takes.
  serverIndicator = newIndicator(page, "TAVIX", GRCrect(118, 21, 39, 10));
  sipIndicator = newIndicator(page, "SIP", GRCrect(158, 21, 30, 10));
  lockIndicator = newIndicator(page, "RcvLock", GRCrect(118, 32, 63, 10));
  tlIndicator = newIndicator(page, "Tessline", GRCrect(189, 21, 57, 10));

  clockLed = new WICcLED1();
  clockLed->setLabel("TL Sync");
  clockLed->setLayout(true, 1, font_.data());
  clockLed->setColors(5, kWhite, kWhite);
  clockLed->x = 183;
  clockLed->y = 32;
  clockLed->setSize({64, kMeterHeight});
  add(clockLed, true, true);
  page.add(clockLed);

  farBuffer = newMeter(page, 0, 44, kQualityWidth);
  xmtQuality = newMeter(page, 0, 53, kQualityWidth);
  rcvBuffer = newMeter(page, 128, 44, kQualityWidth);
  rcvQuality = newMeter(page, 128, 53, kQualityWidth);
  closePage(page);
}

// The level meters and the source icon appear here again as separate widgets, because a widget
// belongs to one page. A setter that fed only the first set would leave this page stale.
void R7status::buildCallStatus() {
  Controls page;
  xmtLeft1 = newMeter(page, kXmtMeterX, 0, kLevelWidth);
  xmtRight1 = newMeter(page, kXmtMeterX, 9, kLevelWidth);
  sourceIcon1 = newIcon(page);
  rcvLeft1 = newMeter(page, kRcvMeterX, 0, kLevelWidth);
  rcvRight1 = newMeter(page, kRcvMeterX, 9, kLevelWidth);
  peerInfo1 = newInfo(page, "Peer", GRCrect(0, 21, 249, 10), nullptr, font_);
  statusInfo1 = newInfo(page, "Status", GRCrect(0, 32, 249, 10), "Idle", font_);
  const char* const digits[8] = {"1", "2", "3", "4", "5", "6", "7", "8"};
  for (int k = 0; k < 8; ++k) {
    // Lamp k shows bit k and is labelled k + 1. The last one starts at 51 + 25 * 7 = 226 and is 23
    // wide, so the row ends at 249 like the info lines above it.
    gpioIn[k] = newIndicator(page, digits[k], GRCrect(kGpioX + kGpioStep * k, kGpioInY, 23, 10));
  }
  for (int k = 0; k < 8; ++k) {
    gpioOut[k] = newIndicator(page, digits[k], GRCrect(kGpioX + kGpioStep * k, kGpioOutY, 23, 10));
  }
  closePage(page);
}

void R7status::buildCodecPage() {
  Controls page;
  peerInfo2 = newInfo(page, "Peer", GRCrect(0, 0, 249, 15), nullptr, font_);
  // With AES/EBU hardware the status line gives up its right part: 170 pixels, a gap of one, then
  // 78 for the input, again ending at 249. Otherwise aesInfo stays null, which setAesInfo() tests
  // for.
  if (sysifc->aesHardware) {
    statusInfo2 = newInfo(page, "Status", GRCrect(0, 16, 170, 15), "Idle", font_);
    aesInfo = newInfo(page, "AESin", GRCrect(171, 16, 78, 15), "none", font_);
  } else {
    statusInfo2 = newInfo(page, "Status", GRCrect(0, 16, 249, 15), "Idle", font_);
  }
  xmtCoding = newInfo(page, "Xmt", GRCrect(0, 32, 124, 15), nullptr, smallFont_);
  rcvCoding = newInfo(page, "Rcv", GRCrect(125, 32, 124, 15), nullptr, smallFont_);
  natInfo = newInfo(page, "NAT", GRCrect(0, 48, 124, 15), "None", font_);
  serialInfo = newInfo(page, "RS232", GRCrect(125, 48, 124, 15), "None", font_);
  closePage(page);
}

// Drawing and focus

void R7status::drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& clip) {
  // The base class paints first, so the texts land on top of its background.
  R7win::drawBackground(display, origin, clip);
  if (currentPage > 1) return;
  // The box spans the left and right meter, which lie 9 pixels apart. "Xmt" starts where its
  // meters end, at 20 + 89 = 109, and its 26 pixels stop at 135, just before the Rcv meters at
  // 136.
  const GRCpoint meterBox(kMeterLabelWidth, 2 * kMeterHeight);
  drawLabel(display, font_, "Xmt", origin + GRCpoint(kXmtMeterX + kLevelWidth, 0), meterBox, 1);
  drawLabel(display, font_, "Rcv", origin + GRCpoint(kRcvMeterX + kLevelWidth, 0), meterBox, 1);
  if (currentPage == 1) {
    const GRCpoint gpioBox(kGpioX, kMeterHeight);
    drawLabel(display, font_, "GPIO In", origin + GRCpoint(0, kGpioInY), gpioBox, 0);
    drawLabel(display, font_, "GPIO Out", origin + GRCpoint(0, kGpioOutY), gpioBox, 0);
    return;
  }
  // The positions are taken from the meters themselves, so a label follows when its meter is
  // moved; "Far Buffer" starts at 0 + 60 + 2 = 62.
  const struct {
    const WICcMeter* meter;
    const char* text;
  } labels[] = {{farBuffer, "Far Buffer"},
                {xmtQuality, "Xmt Quality"},
                {rcvBuffer, "Rcv Buffer"},
                {rcvQuality, "Rcv Quality"}};
  for (const auto& l : labels) {
    const GRCpoint at(l.meter->x + l.meter->width + kQualityLabelGap, l.meter->y);
    drawLabel(display, font_, l.text, origin + at, GRCpoint(kQualityLabelWidth, l.meter->height),
              0);
  }
}

bool R7status::setFocus(bool on) {
  (void)R7win::setFocus(on);
  // Losing the focus changes no page, and without the peers there is no default to ask for.
  if (!on || sysifc->peers == nullptr) return true;
  const int32_t n = sysifc->peers->defaultStatusPage();
  // The setting counts pages from 1, and 0 means none: 1 shows page 0, while 0 leaves the page
  // that was open.
  if (n != 0) {
    (void)showPage(n - 1);
    updateScrollbar();
  }
  return true;
}

// Levels and call state

void R7status::setMeters(const int32_t rcv[2], const int32_t xmt[2]) {
  // Maps -400 to 0 tenths of a dB linearly onto 0 to 1; -100, which is -10 dB, gives 300 / 400 =
  // 0.75. Nothing is clamped here.
  auto level = [](int32_t tenths) { return (tenths + 400) / 400.0; };
  rcvLeft->setLevel(level(rcv[0]));
  rcvLeft1->setLevel(level(rcv[0]));
  rcvRight->setLevel(level(rcv[1]));
  rcvRight1->setLevel(level(rcv[1]));
  xmtLeft->setLevel(level(xmt[0]));
  xmtLeft1->setLevel(level(xmt[0]));
  xmtRight->setLevel(level(xmt[1]));
  xmtRight1->setLevel(level(xmt[1]));
}

QNTastr R7status::statusText(int32_t state, int64_t localUs) {
  // Rounds down on both sides of 1970. Plain division rounds towards zero and would turn -1
  // microsecond into second 0 instead of second -1.
  const int64_t seconds = localUs >= 0 ? localUs / 1'000'000 : -((-localUs + 999'999) / 1'000'000);
  const time_t t = static_cast<time_t>(seconds);
  // The zone offset is already part of localUs, so the time is split as UTC; a local-time
  // conversion would add the host's own zone on top.
  tm parts{};
  (void)gmtime_r(&t, &parts);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d:%02d:%02d", parts.tm_mday, parts.tm_hour,
                parts.tm_min, parts.tm_sec);
  // A state without a text of its own still gets a line, as "<unknown>" with the time.
  std::string text = callProgressTexts.text(state, "<unknown>");
  text += ", ";
  text += stamp;
  return QNTastr(text.c_str());
}

int32_t R7status::timeZoneMinutes() const {
  return sysifc->peers != nullptr ? sysifc->peers->timeZoneMinutes() : 0;
}

void R7status::writeStatusTexts() {
  // Remembered so that followTimeZone() can tell when these texts are out of date.
  statusZoneMinutes = timeZoneMinutes();
  // The product needs 64 bits: a zone of 60 minutes is already 3,600,000,000 microseconds, more
  // than an int32_t holds.
  const QNTastr text =
      statusText(statusState, statusStateUs + int64_t{statusZoneMinutes} * kUsPerMinute);
  statusInfo1->setText(text);
  statusInfo2->setText(text);
}

void R7status::followTimeZone() {
  // Before the first state there is no time to convert, and the "Idle" set at construction stays.
  if (statusState >= 0 && timeZoneMinutes() != statusZoneMinutes) writeStatusTexts();
}

void R7status::setCallState(int32_t state, uint32_t protocol) {
  // The blinking quickens as the call advances, from 1000 to 750 to 500 ms, and a period of 0
  // gives a steady lamp once connected. States not listed put it out.
  switch (state) {
    case QNNcallState::kCallRequestAccepted:
      connectIndicator->setState(WICcIndic1::kOn, kAcceptedBlinkMs);
      break;
    case QNNcallState::kCallProceeding:
      connectIndicator->setState(WICcIndic1::kOn, kConnectingBlinkMs);
      break;
    case QNNcallState::kCallRingingOut:
      connectIndicator->setState(WICcIndic1::kOn, kRingingBlinkMs);
      break;
    case QNNcallState::kConnected: connectIndicator->setState(WICcIndic1::kOn, 0); break;
    default: connectIndicator->setState(WICcIndic1::kOff, 0); break;
  }
  // setQuality() ignores records outside a call, so without this the last levels of a finished
  // call would stay on the meters.
  if (state != QNNcallState::kConnected) {
    for (WICcMeter* meter : {farBuffer, xmtQuality, rcvBuffer, rcvQuality}) meter->setLevel(0);
  }
  statusState = state;
  // Kept without the zone offset, so the same moment can be written again under another zone.
  statusStateUs = clock();
  writeStatusTexts();
  // In a SIP call the two far-side meters go inactive. They stay so through any states between
  // connected and idle, and only idle brings them back.
  if (state == QNNcallState::kConnected && protocol == kProtocolSip) {
    farBuffer->setInactive(true);
    xmtQuality->setInactive(true);
  } else if (state == QNNcallState::kIdle) {
    farBuffer->setInactive(false);
    xmtQuality->setInactive(false);
  }
}

void R7status::setQualityMeters(WICcMeter* buffer, WICcMeter* quality, double b, double q) {
  buffer->setLevel(b);
  quality->setLevel(q);
}

void R7status::setQuality(const R7qualityRecord& record, bool codec) {
  // Tests the shared call state, not statusState. Records dropped here do not reach the trackers
  // either.
  if (sysifc->callState != QNNcallState::kConnected) return;
  // The decoder and the far side count on time bases of their own, so their records must not be
  // compared with each other.
  QualityTracker& tracker = codec ? codecQuality : telephonyQuality;
  const std::optional<QualityTracker::Levels> levels = tracker.update(record);
  // No levels means the record did not advance and the meters keep what they show.
  if (levels) {
    if (codec) {
      setQualityMeters(rcvBuffer, rcvQuality, levels->buffer, levels->quality);
    } else {
      setQualityMeters(farBuffer, xmtQuality, levels->buffer, levels->quality);
    }
  }
  // Stored even when the meters keep their levels, since setCodecMode() takes the receive rate
  // from here.
  if (codec) receiveRate = static_cast<int32_t>(record.values[6]);
}

void R7status::setCodecMode(const uint32_t values[4], bool receive) {
  const char* name = codecModeName(static_cast<int32_t>(values[0]));
  std::string text = name != nullptr ? name : "<unknown>";
  text += " ";
  // The transmit rate comes with the message itself, the receive rate from the last decoder
  // quality record. The receive text is therefore as recent as that record and changes only with
  // the next mode message.
  text += std::to_string(receive ? receiveRate : static_cast<int32_t>(values[3]));
  (receive ? rcvCoding : xmtCoding)->setText(QNTastr(text.c_str()));
}

void R7status::setPeerName(const QNTastrc& name) {
  peerInfo1->setText(name);
  peerInfo2->setText(name);
}

// Indicators

void R7status::setDecoderLock(uint32_t lock) {
  // The lamp stays on for now. If the lock returns before the timer expires, the stop() below
  // cancels the change and neither the lamp nor the log shows the gap.
  if (lock == 0) {
    lockTimer.start(kLockLossMs);
    return;
  }
  // Reports of a lock that is already shown write no further log lines.
  if (lockIndicator->state() != WICcIndic1::kOn) {
    lockIndicator->setState(WICcIndic1::kOn, 0);
    log(sysifc, "Declock on");
  }
  lockTimer.stop();
}

void R7status::onTimer(WICtimer* timer) {
  if (timer != &lockTimer) return;
  lockIndicator->setState(WICcIndic1::kOff, 0);
  log(sysifc, "Declock off");
}

void R7status::setServerLight(bool on) {
  serverIndicator->setState(on ? WICcIndic1::kOn : WICcIndic1::kOff, 0);
}

void R7status::setTLinput(bool present) {
  tlIndicator->setState(present ? WICcIndic1::kOn : WICcIndic1::kOff, 0);
}

void R7status::setSipStatus(int32_t code) {
  // Only changes are logged; the initial -1 makes the first real code count as one.
  if (code != lastSipStatus) {
    log(sysifc,
        "SIP status change: " + std::to_string(lastSipStatus) + " -> " + std::to_string(code));
    lastSipStatus = code;
  }
  // Code 200 lights the lamp, 404 puts it out. The state is set only when it differs from the one
  // shown.
  const bool on = code >= kSipOkFirst && code <= kSipOkLast;
  if (on != (sipIndicator->state() == WICcIndic1::kOn))
    sipIndicator->setState(on ? WICcIndic1::kOn : WICcIndic1::kOff, 0);
}

void R7status::setGpio(uint32_t inputs, uint32_t outputs) {
  for (int k = 0; k < 8; ++k) {
    // Bit 0 belongs to the lamp labelled 1, so inputs of 0x05 light lamps 1 and 3.
    gpioIn[k]->setState((inputs >> k) & 1 ? WICcIndic1::kOn : WICcIndic1::kOff, 0);
    gpioOut[k]->setState((outputs >> k) & 1 ? WICcIndic1::kOn : WICcIndic1::kOff, 0);
  }
}

void R7status::setNatType(uint32_t type) {
  // A value too large for the signed index becomes -1, which no entry has, and so reads "Unknown".
  // Type 2 reads "Full cone".
  const int32_t n = type > INT32_MAX ? -1 : static_cast<int32_t>(type);
  natInfo->setText(natNames().item(n, "Unknown"));
}

void R7status::setRs232(int32_t state) { serialInfo->setText(state < 0 ? "None" : "Installed"); }

// The clock LED and the source

void R7status::showClockSource() {
  // Works from the remembered lock states, so a change of source shows the right lamp at once
  // instead of waiting for the next report.
  if (aesSource) {
    clockLed->setLabel("AES Lock");
    clockLed->setLevel(lastAesLock != 0 ? kLedOn : kLedOff);
  } else {
    clockLed->setLabel("TL Sync");
    clockLed->setLevel(tlClockGood ? kLedOn : kLedOff);
  }
}

void R7status::setSource(uint32_t source) {
  bool aes = false;
  // An unknown source leaves both icons as they are but counts as not AES, so the LED goes to the
  // TL clock.
  if (source < kSources) {
    const int32_t cell = kSourceCells[source];
    sourceIcon->setPicture(cell);
    sourceIcon1->setPicture(cell);
    aes = cell == kCellAes;
  }
  // A step between a source and its fail-over variant, such as 1 to 3, keeps the LED's meaning and
  // leaves its display alone.
  if (aes == aesSource) return;
  aesSource = aes;
  showClockSource();
}

void R7status::setTLclock(int state) {
  // Stored before the return below, because showClockSource() needs it when the source changes
  // back from AES.
  tlClockGood = state == 2;
  if (aesSource) return;
  if (state == 1) {
    clockLed->flash(kLedOff, kLedOn, kFlashMs, kTlFlashes);
  } else {
    clockLed->setLevel(state == 0 ? kLedOff : kLedOn);
  }
}

const char* R7status::aesText(const AESinfo& info) {
  if (info.lock == 0) return "none";
  const bool exact = info.rateIndex == info.sampleRate;
  switch (info.sampleRate) {
    case 44100: return exact ? "44.1" : "44.1?";
    case 48000: return exact ? "48" : "48?";
    case 32000: return exact ? "32" : "32?";
    default: return exact ? "??" : "???";
  }
}

void R7status::setAesInfo(const AESinfo& info) {
  // Without the hardware nothing is stored either, so the remembered AES lock stays 0.
  if (aesInfo == nullptr) return;
  aesInfo->setText(aesText(info));
  if (aesSource) {
    // The same lock state with a new change count means the lock came or went between two reports.
    // Going from lock 1, count 4 to lock 1, count 6 flashes the LED, which would otherwise hide
    // the dropout. If neither changed, the LED is left alone.
    if (info.lock == lastAesLock && info.lockChanges != lastAesLockChanges) {
      if (info.lock != 0) {
        clockLed->flash(kLedOff, kLedOn, kFlashMs, kAesFlashes);
      } else {
        clockLed->flash(kLedOn, kLedOff, kFlashMs, kAesFlashes);
      }
    } else if (info.lock != lastAesLock) {
      clockLed->setLevel(info.lock != 0 ? kLedOn : kLedOff);
    }
  }
  // Updated last, since the comparison above needs the previous report, and also while TL is the
  // source, so that a later switch to AES starts from current values.
  lastAesLock = info.lock;
  lastAesLockChanges = info.lockChanges;
}
