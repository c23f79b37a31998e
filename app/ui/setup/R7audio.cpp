/*
 * Builds the audio setup window as pages of labelled rows, with selectors and sliders attached to
 * the system variables of the shared model. Two paths bring changes back. A choice made in a
 * control arrives in valueChanged, which warns about a missing stream or an unsupported mono mode
 * and passes the channel count to the other windows; a set of the input source variable arrives in
 * onSvarSet, which passes the source on to the status display. The peers and the popup may be
 * null, and both paths check for that.
 */
#include "app/ui/setup/R7audio.h"

#include <cstdio>

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7windowPeers.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcSlider1sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

constexpr const char* kNoStream =
    "Please choose a Tessline input stream under Setup - Network - Tessline!";
constexpr const char* kMonoPcm = "Mono mode is not supported in PCM codecs!";

// The stored value differs from the position in the list: "Tessline + fail-over" is third here but
// stores 3, as it does in the longer list with AES/EBU. The null text ends the list.
constexpr WICcMultiTxtBase::TextValue kSourcesAnalog[] = {
    {"Analog XLR Inputs", 0}, {"Tessline", 1}, {"Tessline + fail-over", 3}, {nullptr, 0}};
constexpr WICcMultiTxtBase::TextValue kSourcesAes[] = {
    {"Analog XLR Inputs", 0},   {"Tessline", 1}, {"AES/EBU", 2}, {"Tessline + fail-over", 3},
    {"AES/EBU + fail-over", 4}, {nullptr, 0}};
constexpr const char* kInputStages = ":Line:Microphone:Mic + Phantom Power";
constexpr const char* kTransmitModes = ":Stereo:Mono L+R";
constexpr const char* kLoopModes = ":Off:PCM Direct:Encoded";
constexpr const char* kAesOutputs = ":48 kHz:44.1 kHz:32 kHz:Sync to AES-input";

// Gain ranges in dB and steps: without AES/EBU hardware, with it.
struct GainRanges {
  double micMin, micMax, lineMin, lineMax;
  int32_t steps;
};
constexpr GainRanges kAnalogGains{35.5, 58.0, 0.0, 22.5, 16};
constexpr GainRanges kAesGains{23.5, 47.5, -12.0, 12.0, 17};

// Help ids.
constexpr int32_t kSourceHelp = 76;
constexpr int32_t kStageHelp = 77;
constexpr int32_t kMicHelp = 78;
constexpr int32_t kLineHelp = 79;
constexpr int32_t kModeHelp = 80;
constexpr int32_t kLoopHelp = 73;
constexpr int32_t kAesHelp = 102;

constexpr uint32_t kText[3] = {15, 15, 0};
constexpr int32_t kShades[3] = {3, 3, 12};

// The PCM encoding modes, in which mono cannot be sent.
bool isPcmMode(int32_t mode) { return mode >= 9 && mode <= 11; }

}  // namespace

GainLabel::GainLabel(double low, double high, bool tenths)
    : minimum(low), maximum(high), formatText(tenths ? "%+.1f dB" : "%+.0f dB") {}

int GainLabel::format(const WICcSlider1* slider, char (&buffer)[WICcSlider1::kLabelSize]) {
  // snprintf answers the length it wanted, which can exceed the buffer. The result is therefore
  // cut to the characters really stored, without the end mark, and is 0 after an error. "+35.5 dB"
  // gives 8.
  const int n =
      std::snprintf(buffer, sizeof buffer, formatText, slider->interpolateReal(minimum, maximum));
  return n < 0 ? 0
               : (n < static_cast<int>(sizeof buffer) ? n : static_cast<int>(sizeof buffer) - 1);
}

R7audio::R7audio(R7sysifc* model) : R7win(model) {
  id = kId;
  setScrollbarWidth(kScrollbarWidth);
  font_ = model->font("F9x5p");
  const bool aes = model->aesHardware;
  const GainRanges& gains = aes ? kAesGains : kAnalogGains;
  // The labels come before the sliders, which are handed plain pointers to them; the window's
  // members keep them alive.
  micLabel = std::make_unique<GainLabel>(gains.micMin, gains.micMax, true);
  lineLabel = std::make_unique<GainLabel>(gains.lineMin, gains.lineMax, true);

  Controls page;
  inputSource = selector<WICcMultiText1svS>(QNNsysvar::INSRC, kSourceHelp);
  inputSource->setItemsFromEntries(aes ? kSourcesAes : kSourcesAnalog);
  // The source selector reports twice over: this agent receives the user's choice in valueChanged,
  // the one set below receives the variable's new value in onSvarSet.
  inputSource->WICcMultilineBase::agent = this;
  inputSource->tag = 0;
  inputSource->setAgent(static_cast<QNTsvarfSlong::Agent*>(this));
  addRow(page, "Audio Input Source", inputSource);
  auto* left = selector<WICcMultiText1svS>(QNNsysvar::INLEVELL, kStageHelp);
  left->setItems(kInputStages, nullptr);
  addRow(page, "Analog In Left", left);
  auto* right = selector<WICcMultiText1svS>(QNNsysvar::INLEVELR, kStageHelp);
  right->setItems(kInputStages, nullptr);
  addRow(page, "Analog In Right", right);
  micGain = slider(QNNsysvar::MICINGAINL, kMicHelp, micLabel.get(), gains.steps);
  addRow(page, "Mic Gain Trim", micGain);

  lineGainLeft = slider(QNNsysvar::LINEINGAINL, kLineHelp, lineLabel.get(), gains.steps);
  addRow(page, "Line Gain Trim L", lineGainLeft);
  lineGainRight = slider(QNNsysvar::LINEINGAINR, kLineHelp, lineLabel.get(), gains.steps);
  addRow(page, "Line Gain Trim R", lineGainRight);
  transmitMode = selector<WICcMultiText1svS>(QNNsysvar::TXMODE, kModeHelp);
  transmitMode->setItems(kTransmitModes, nullptr);
  transmitMode->WICcMultilineBase::agent = this;
  transmitMode->tag = 0;
  addRow(page, "Transmit Mode", transmitMode);
  // The row exists only with the AES/EBU hardware, so the loopback row after it moves by one place
  // between the variants.
  if (aes) {
    aesOutput = selector<WICcMultiText1svU>(QNNsysvar::AESMODE, kAesHelp);
    aesOutput->setItems(kAesOutputs, nullptr);
    addRow(page, "AES/EBU Output", aesOutput);
  }
  auto* loop = selector<WICcMultiText1svS>(QNNsysvar::LOOPMODE, kLoopHelp);
  loop->setItems(kLoopModes, nullptr);
  addRow(page, "Audio Loopback", loop);
  // addRow closes a page as soon as it is full; this call takes in the rows left over.
  closePage(page);
}

R7audio::~R7audio() = default;

template <class Selector>
Selector* R7audio::selector(int32_t variable, int32_t help) {
  // The selector comes back attached to its variable but without items; the caller has to set
  // them.
  auto* s = new Selector();
  s->setFont(&font_);
  s->setTextColours(kText[0], kText[1], kText[2]);
  s->setHighlightColour(kTransparent);
  s->setPalette(uiPalette());
  s->setFrameShades(kShades[0], kShades[1], kShades[2]);
  s->setArrows(nullptr, nullptr);
  s->setVisibleLines(1);
  s->keyTranslator = &WICxltList;
  s->id = help;
  s->messageAgent = this;
  (void)s->attach(&sysifc->variables, variable, nullptr);
  return s;
}

WICcSlider1sv* R7audio::slider(int32_t variable, int32_t help, GainLabel* label, int32_t steps) {
  auto* s = new WICcSlider1sv();
  s->setStyle(WICcSlider1::kGrowingBar, steps);
  s->keyTranslator = &WICxltList;
  s->setFont(font_);
  s->setTextColors(kText[0], kText[1], kText[2], kText[0]);
  s->setLook(uiPalette(), kShades, kTransparent);
  s->setLabeller(label);
  s->setLive(true);
  s->id = help;
  s->messageAgent = this;
  (void)s->attach(&sysifc->variables, variable, nullptr);
  return s;
}

void R7audio::addRow(Controls& page, const char* label, WICctrlBase* control) {
  (void)addLabelledRow(page, rowRect(rows_ % kRowsPerPage), label, kLabelWidth, font_, control);
  // rows_ counts on across pages. The row above was placed with the old count, and the page is
  // closed when the new count is a multiple of kRowsPerPage.
  if (++rows_ % kRowsPerPage == 0) closePage(page);
}

void R7audio::closePage(Controls& page) {
  addPage(page);
  updateScrollbar();
}

// The test is for one value, so at most one of the two Tessline entries can answer true.
bool R7audio::isTLinputSelected() const { return inputSource->selection() == kSourceTl; }

void R7audio::setTransmitMode(int mode) {
  (void)transmitMode->selectAndStore(mode == 1 ? kMono : 0);
}

void R7audio::valueChanged(WICctrlBase* control, int /*tag*/, int oldValue, int newValue,
                           int direction) {
  // Tentative moves and reports without a change stop here, so no popup appears while the user is
  // still choosing.
  if (direction == kWicTentative || newValue == oldValue) return;
  R7windowPeers* peers = sysifc->peers;
  if (control == inputSource && newValue == kSourceTl) {
    // Without peers nobody can confirm a stream, so that counts as none. The popup is only a
    // warning: the chosen source stays.
    const bool noStream = peers == nullptr || peers->noTlReceiveStream();
    if (noStream && sysifc->popup != nullptr) sysifc->popup->show(kNoStream, 0, 0);
    return;
  }
  if (control != transmitMode || peers == nullptr) return;
  // The first codec value is the encoding mode; 9, 10 and 11 rule out mono. The selector then goes
  // back to stereo, and the return leaves the codec's channel count as it was.
  if (newValue == kMono && isPcmMode(peers->codecValues()[0])) {
    if (sysifc->popup != nullptr) sysifc->popup->show(kMonoPcm, 0, 0);
    transmitMode->setSelection(0);
    return;
  }
  // Selection 0, stereo, gives 2 channels; selection 1, mono, gives 1.
  peers->setCodecChannels(2 - newValue);
}

void R7audio::onSvarSet(QNTsvarfSlong* variable, int32_t* value) {
  // The cast turns the control's pointer into that of its variable base, the type the caller
  // passes, so the same object is compared.
  if (variable != static_cast<QNTsvarfSlong*>(inputSource) || value == nullptr) return;
  // A variable set again to the same value is not reported to the peers a second time.
  if (*value == lastInputSource) return;
  lastInputSource = *value;
  if (sysifc->peers != nullptr) sysifc->peers->setStatusSource(static_cast<uint32_t>(*value));
}
