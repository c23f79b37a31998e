/*
 * Shows the codec parameters and keeps them consistent with each other as they change. A change by
 * the user enters through valueChanged, which adjusts the neighbouring selectors and stores the
 * results. A store in one of the five coupled variables comes back through onSvarSet, which looks
 * up the matching profile and moves the profile selector. Choosing a profile goes the other way:
 * it is sent as a whole and the selectors are only set to show it. The channel count from
 * setChannels is shared by the range calculation, the profile sending and the matching.
 */
#include "app/ui/setup/R7setupCodec.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/common/CodecMode.h"
#include "app/common/CodecTables.h"
#include "app/common/CodingProfiles.h"
#include "app/common/IPClogger.h"
#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcMultiText1sv.h"

namespace {

using Item = WICcMultiTxtBase::ValueText;

// In the order shown, not the order of the mode numbers.
constexpr Item kModes[] = {
    {0, "AAC-ELD"},
    {2, "AAC-HE"},
    {4, "AAC"},
    {3, "AAC-LD"},
    {5, "MP2-AAC (Tidelink)"},
    {12, "Layer-2"},
    {6, "G.722 mono"},
    {7, "G.711-U mono"},
    {13, "aptX Enhanced"},
    {9, "16bit-PCM"},
    {10, "20bit-PCM"},
    {11, "24bit-PCM"},
    {0, nullptr},
};

// Values are in kbit/s; the entry with the null text ends the table, as in the other tables here.
constexpr Item kBitrates[] = {
    {8, "8 kbps"},       {10, "10 kbps"},     {12, "12 kbps"},     {14, "14 kbps"},
    {16, "16 kbps"},     {18, "18 kbps"},     {20, "20 kbps"},     {22, "22 kbps"},
    {24, "24 kbps"},     {28, "28 kbps"},     {32, "32 kbps"},     {40, "40 kbps"},
    {48, "48 kbps"},     {56, "56 kbps"},     {64, "64 kbps"},     {80, "80 kbps"},
    {96, "96 kbps"},     {112, "112 kbps"},   {128, "128 kbps"},   {160, "160 kbps"},
    {192, "192 kbps"},   {224, "224 kbps"},   {256, "256 kbps"},   {288, "288 kbps"},
    {320, "320 kbps"},   {384, " 384 kbps"},  {576, "576 kbps"},   {768, "768 kbps"},
    {960, "960 kbps"},   {1152, "1152 kbps"}, {1536, "1536 kbps"}, {1920, "1920 kbps"},
    {2304, "2304 kbps"}, {0, nullptr},
};

constexpr Item kMinBuffering[] = {
    {0, "0 ms"},       {20, "20 ms"},     {50, "50 ms"},     {100, "100 ms"},
    {200, "200 ms"},   {300, "300 ms"},   {500, "500 ms"},   {1000, "1 sec"},
    {2000, "2 sec"},   {3000, "3 sec"},   {5000, "5 sec"},   {8000, "8 sec"},
    {11000, "11 sec"}, {30000, "30 sec"}, {60000, "60 sec"}, {0, nullptr},
};

constexpr Item kMaxBuffering[] = {
    {20, "20 ms"},     {50, "50 ms"},     {100, "100 ms"},   {200, "200 ms"},
    {300, "300 ms"},   {500, "500 ms"},   {1000, "1 sec"},   {2000, "2 sec"},
    {3000, "3 sec"},   {5000, "5 sec"},   {8000, "8 sec"},   {11000, "11 sec"},
    {30000, "30 sec"}, {60000, "60 sec"}, {300000, "5 min"}, {0, nullptr},
};

constexpr Item kPayloadTypes[] = {{96, "96 - default"}, {14, "14 - MPA"}, {0, nullptr}};

constexpr int32_t kProfileHelp = 69;
constexpr int32_t kModeHelp = 70;
constexpr int32_t kBitrateHelp = 71;
constexpr int32_t kBufferingHelp = 72;
constexpr int32_t kPayloadHelp = 99;
constexpr int32_t kSampleRate = 48000;

// Selects line n and stores its value; nothing when it is selected already.
void storeLine(WICcMultiText1svU* selector, int32_t n) {
  // A line number outside the list gives no item, and then nothing is stored.
  const WICcMultiTxtBase::Rec* chosen = selector->item(n);
  if (chosen != nullptr) (void)selector->selectValueAndStore(chosen->value);
}

}  // namespace

R7setupCodec::R7setupCodec(R7sysifc* model) : R7win(model), font_(model->font("F9x5p")) {
  defaultId = kSetupMenuId;
  setScrollbarWidth(kScrollbarWidth);

  Controls page;
  profile = row(page, 0, "Profile", QNNsysvar::sPROFILE, kProfileHelp);
  std::vector<const char*> names{"User Setting"};
  for (int i = 0; i < sysifc->profiles.count(); ++i) names.push_back(sysifc->profiles.at(i)->name);
  // The array is passed without a count, so a null pointer has to end it.
  names.push_back(nullptr);
  profile->setItemsFromArray(names.data(), nullptr);
  mode = row(page, 1, "Encoding Mode", QNNsysvar::sENCMODE, kModeHelp);
  mode->setItemsFromTable(kModes);
  minBitrate = row(page, 2, "Bitrate Minimum", QNNsysvar::sMINBR, kBitrateHelp);
  minBitrate->setItemsFromTable(kBitrates);
  maxBitrate = row(page, 3, "Bitrate Maximum", QNNsysvar::sMAXBR, kBitrateHelp);
  maxBitrate->setItemsFromTable(kBitrates);
  closePage(page);

  minBuffering = row(page, 0, "Receive Buffering Min", QNNsysvar::sMINDECBUF, kBufferingHelp);
  minBuffering->setItemsFromTable(kMinBuffering);
  maxBuffering = row(page, 1, "Receive Buffering Max", QNNsysvar::sMAXDECBUF, kBufferingHelp);
  maxBuffering->setItemsFromTable(kMaxBuffering);
  // Wired by hand because row() makes the other selector type. It reports to valueChanged like the
  // rest but takes no part in profile matching.
  payloadType = newSelectorS(font_);
  payloadType->setItemsFromTable(kPayloadTypes);
  payloadType->attach(&sysifc->variables, QNNsysvar::LAYER2PT, nullptr);
  payloadType->id = kPayloadHelp;
  payloadType->messageAgent = this;
  payloadType->WICcMultilineBase::agent = this;
  addRow(page, 2, "Layer-2 Payload Type", kLabelWidth, payloadType);
  closePage(page);

  // The profile itself is no part of a match.
  for (WICcMultiText1svU* coupled : {mode, minBitrate, maxBitrate, minBuffering, maxBuffering})
    coupled->setAgent(this);
}

WICcMultiText1svU* R7setupCodec::row(Controls& page, int32_t line, const char* label,
                                     int32_t variable, int32_t helpId) {
  WICcMultiText1svU* selector = newSelectorU(font_);
  selector->attach(&sysifc->variables, variable, nullptr);
  selector->id = helpId;
  selector->messageAgent = this;
  // This agent leads to valueChanged. The one that leads to onSvarSet is set apart with setAgent,
  // and only for the five coupled selectors.
  selector->WICcMultilineBase::agent = this;
  // The narrower label leaves more of the line for the profile names.
  addRow(page, line, label, variable == QNNsysvar::sPROFILE ? kProfileLabelWidth : kLabelWidth,
         selector);
  return selector;
}

void R7setupCodec::addRow(Controls& page, int32_t line, const char* label, int32_t labelWidth,
                          WICctrlBase* control) {
  auto* combined = new WICcCombined1(control, labelWidth);
  combined->setLabel(label);
  combined->setFont(font_);
  const GRCrect r = rowRect(line);
  combined->x = r.x;
  combined->y = r.y;
  combined->setSize({r.w, r.h});
  // The row is added to the window and also to the page's list, which closePage hands over when
  // the page is complete.
  add(combined, true, true);
  page.add(combined);
}

void R7setupCodec::closePage(Controls& page) {
  addPage(page);
  updateScrollbar();
}

std::array<int32_t, 5> R7setupCodec::currentValues() const {
  return {mode->selectedValue(), minBitrate->selectedValue(), maxBitrate->selectedValue(),
          minBuffering->selectedValue(), maxBuffering->selectedValue()};
}

void R7setupCodec::bitrateRange(int32_t count, int32_t& minimum, int32_t& maximum) const {
  CodecMode range;
  // check has to run first: the two limits read below are those for the mode and count given to
  // it.
  range.check(mode->selectedValue(), count);
  minimum = range.minBitrate();
  maximum = range.maxBitrate();
}

// Takes the new count and then stores both ends of the mode's range, so a narrower range the user
// had set is replaced each time the count is reported.
void R7setupCodec::setChannels(int32_t count) {
  channels_ = count;
  int32_t d = 0;
  int32_t e = 0;
  bitrateRange(count, d, e);
  if (sysifc->logger != nullptr) {
    sysifc->logger->logLine(1, "Codec setup rcvd chanCount=" + std::to_string(count) +
                                   " -> bitrate range set to " + std::to_string(d) + " - " +
                                   std::to_string(e));
  }
  (void)minBitrate->selectValueAndStore(d);
  (void)maxBitrate->selectValueAndStore(e);
}

void R7setupCodec::fitMaxBuffering() {
  // Adding 0.5 before the cast rounds to the nearest millisecond. A frame of 21.33 ms counts as
  // 21, so a maximum of 20 ms is passed over and 50 ms is chosen.
  const int32_t frameMs =
      static_cast<int32_t>(QNFframeDurationMs(mode->selectedValue(), kSampleRate, 1) + 0.5);
  // With no line selected the search starts at the first. It only moves towards longer times and
  // stops at the last line, so a maximum that is long enough stays as it is.
  int32_t line = std::max(maxBuffering->selection(), 0);
  while (line < maxBuffering->itemCount() - 1 && maxBuffering->item(line)->value < frameMs) ++line;
  storeLine(maxBuffering, line);
}

// Clamps the changed rate first and then pulls the other one along if the two have crossed. With a
// range of 32 to 256, a minimum set to 320 becomes 256, and a maximum standing at 128 is raised to
// 256 with it.
void R7setupCodec::fitBitrates(const WICcMultiText1svU* changed, int32_t d, int32_t e) {
  const bool isMinimum = changed == minBitrate;
  WICcMultiText1svU* own = isMinimum ? minBitrate : maxBitrate;
  WICcMultiText1svU* other = isMinimum ? maxBitrate : minBitrate;
  const int32_t v = own->selectedValue();
  const int32_t m = v < d ? d : std::min(v, e);
  (void)own->selectValueAndStore(m);
  const int32_t beside = other->selectedValue();
  // The other rate is moved only when it lies on the wrong side; an equal one is allowed and
  // stays.
  if (isMinimum ? beside < m : beside > m) (void)other->selectValueAndStore(m);
}

void R7setupCodec::onProfile(int32_t oldLine, int32_t newLine) {
  if (newLine == 0) {
    // "User Setting" is shown when nothing matches; it cannot be chosen.
    profile->setSelection(oldLine);
    return;
  }
  // Without a profile to show, the five selectors keep their values.
  const CodingProfile* chosen = sysifc->sendProfile(newLine - 1, channels_);
  if (chosen == nullptr) return;
  // The variables follow through the message; the page shows the profile at once.
  (void)mode->selectValue(chosen->word[CodingProfile::kCodecMode]);
  (void)minBitrate->selectValue(chosen->word[CodingProfile::kMinBitrate]);
  (void)maxBitrate->selectValue(chosen->word[CodingProfile::kMaxBitrate]);
  (void)minBuffering->selectValue(chosen->word[CodingProfile::kMinDecoderBuffer]);
  (void)maxBuffering->selectValue(chosen->word[CodingProfile::kMaxDecoderBuffer]);
}

void R7setupCodec::valueChanged(WICctrlBase* control, int /*tag*/, int oldValue, int newValue,
                                int direction) {
  // Moving through the lines without committing, or committing the same line, must not disturb the
  // other selectors.
  if (direction == kWicTentative || newValue == oldValue) return;
  if (control == profile) {
    onProfile(oldValue, newValue);
    return;
  }
  if (control == minBuffering) {
    if (newValue - 1 > maxBuffering->selection()) storeLine(maxBuffering, newValue - 1);
    return;
  }
  if (control == maxBuffering) {
    if (newValue + 1 < minBuffering->selection()) storeLine(minBuffering, newValue + 1);
    fitMaxBuffering();
    return;
  }
  // A PCM mode needs both channels: the audio page switches to stereo; the range below is
  // still taken at the count before the switch.
  if (control == mode && channels_ == 1 && newValue >= kFirstPcmLine && newValue <= kLastPcmLine &&
      sysifc != nullptr && sysifc->peers != nullptr)
    sysifc->peers->setAudioTransmitMode(2);
  int32_t d = 0;
  int32_t e = 0;
  bitrateRange(channels_, d, e);
  if (control == minBitrate || control == maxBitrate) {
    // The cast holds because control was just found to be one of these two selectors.
    fitBitrates(static_cast<WICcMultiText1svU*>(control), d, e);
    return;
  }
  if (control == mode || control == payloadType) {
    (void)minBitrate->selectValueAndStore(d);
    (void)maxBitrate->selectValueAndStore(e);
    // A new mode can have a longer frame, so the maximum is checked against it again.
    fitMaxBuffering();
  }
}

// A selector's variable part may lie at another address than the selector itself, so both sides
// are compared as QNTsvarfUlong pointers.
bool R7setupCodec::isCoupled(const QNTsvarfUlong* variable) const {
  for (const WICcMultiText1svU* coupled :
       {mode, minBitrate, maxBitrate, minBuffering, maxBuffering})
    if (variable == static_cast<const QNTsvarfUlong*>(coupled)) return true;
  return false;
}

void R7setupCodec::onSvarSet(QNTsvarfUlong* variable, uint32_t* value) {
  // Only a null value marks the call after a store, when the selectors can be read for the match.
  if (value != nullptr || !isCoupled(variable)) return;
  const std::array<int32_t, 5> v = currentValues();
  const int match = sysifc->profiles.findMatching(v[0], channels_, v[1], v[2], v[3], v[4]);
  profile->setSelection(match + 1);
}
