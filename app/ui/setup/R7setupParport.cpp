/*
 * Sets what the eight input and eight output bits do, shows their present states as lamps, and
 * edits two GPO sources and a packet loss threshold. The eight functions of a direction share one
 * block variable: SVagentVec8 spreads its bytes over the selectors in set and gathers them again
 * in get. The selectors are therefore not bound singly, and valueChanged marks the whole block of
 * their direction as changed. The lamps are separate from this: setStates keeps the two state
 * words, and drawLamps picks the four bits that belong to the current page.
 */
#include "app/ui/setup/R7setupParport.h"

#include <cstdio>
#include <string>

#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7sysifc.h"
#include "graphics/GRCcircleB.h"
#include "graphics/GRCcircleF.h"
#include "graphics/GRCdisplay.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcSlider1sv.h"
#include "widgets/WICcTextbox2sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

// The position in the list is the number kept in the variable, "Disconnect" being 2, so reordering
// the items would change the meaning of stored settings. The same holds for the outputs.
constexpr const char* kInputItems =
    ":No function:End-to-End:Disconnect:Panic Dial:Transmit 0:Transmit 1";
constexpr const char* kOutputItems =
    ":Off:On:End-to-End:Connected:Receive Locked:Follow Input:Disrupted Call:Lost Packet"
    ":Bad Quality";
constexpr int32_t kInputHelp = 96;
constexpr int32_t kOutputHelp = 97;
constexpr int32_t kGpoHelp[2] = {94, 95};
constexpr int32_t kThresholdHelp = 57;
constexpr int32_t kBitLabelWidth = 100;
constexpr int32_t kThresholdLabelWidth = 135;
// The bit rows leave the lamp column free.
constexpr int32_t kLampColumn = 20;
constexpr int32_t kRowsPerPage = 4;
// Steps 0 to 100, so the selection is the percentage itself.
constexpr int32_t kThresholdSteps = 101;
constexpr int kInputTag = 0;
constexpr int kOutputTag = 1;
constexpr uint32_t kLampColour = 15;
constexpr uint32_t kDark = 0;
// The page of the entries and the threshold: no lamps.
constexpr int32_t kLastBitPage = 3;

// The slider is given a pointer to this label, so the label is a static that outlives the page.
BQlabel& thresholdLabel() {
  static BQlabel label;
  return label;
}

}  // namespace

SVagentVec8::SVagentVec8(int32_t variableId)
    : QNTsvarfBlock(kBytes, nullptr, variableId, nullptr) {}

// Byte i selects the line of selector i; a slot without a selector is skipped.
int SVagentVec8::set(const uint8_t* bytes) {
  for (int i = 0; i < kBytes; ++i)
    if (controls[i] != nullptr) controls[i]->setSelection(bytes[i]);
  return 0;
}

// Each call refills the object's own buffer from the selectors, so the returned bytes hold only
// until the next call. A slot without a selector gives 0.
const uint8_t* SVagentVec8::get() const {
  for (int i = 0; i < kBytes; ++i)
    buffer_[i] = static_cast<uint8_t>(controls[i] != nullptr ? controls[i]->selection() : 0);
  return buffer_;
}

int BQlabel::format(const WICcSlider1* slider, char (&buffer)[WICcSlider1::kLabelSize]) {
  // The doubled sign prints one percent sign: selection 7 reads "7% bad packets". A formatting
  // error is reported as length 0.
  const int n = std::snprintf(buffer, sizeof buffer, "%d%% bad packets",
                              static_cast<int>(slider->selection()));
  return n < 0 ? 0 : n;
}

R7setupParport::R7setupParport(R7sysifc* model)
    : R7win(model), inputFunctions(QNNsysvar::sPPINPUT), outputFunctions(QNNsysvar::sPPOUTPUT) {
  id = kId;
  defaultId = kSetupMenuId;
  setScrollbarWidth(kScrollbarWidth);
  font_ = model->font("F9x5p");

  // Inputs first, then outputs: drawLamps counts on pages 0 and 1 being inputs and pages 2 and 3
  // outputs.
  addBitRows(inputSelectors, kInputItems, kInputHelp, kInputTag, "Input Bit ");
  addBitRows(outputSelectors, kOutputItems, kOutputHelp, kOutputTag, "Output Bit ");
  for (int i = 0; i < kBits; ++i) {
    // The selectors are linked before the blocks are attached, because set passes over empty slots
    // and a value arriving earlier would not be shown.
    inputFunctions.controls[i] = inputSelectors[i];
    outputFunctions.controls[i] = outputSelectors[i];
  }
  (void)inputFunctions.attach(&sysifc->variables, QNNsysvar::sPPINPUT, nullptr);
  (void)outputFunctions.attach(&sysifc->variables, QNNsysvar::sPPOUTPUT, nullptr);
  inputStates = 0;
  outputStates = 0;

  Controls page;
  const GRCfont entryFont = model->font("F9x5m");
  const int32_t gpoVariables[2] = {QNNsysvar::GPIOSRC1, QNNsysvar::GPIOSRC2};
  const char* const gpoLabels[2] = {"Bit 1..4 TL GPO", "Bit 5..8 TL GPO"};
  for (int i = 0; i < 2; ++i) {
    WICcTextbox2sv* entry = newTextEntry(entryFont);
    entry->setHint("(IPaddr/port)");
    entry->keyTranslator = &WICxltDigitEntry;
    entry->tapTable().clear();
    entry->id = kGpoHelp[i];
    entry->messageAgent = this;
    (void)entry->attach(&sysifc->variables, gpoVariables[i], nullptr);
    gpoSources[i] = entry;
    // This page has no lamps, so its rows keep their full width.
    addRow(page, i, gpoLabels[i], kBitLabelWidth, entry, 0);
  }
  threshold = new WICcSlider1sv();
  threshold->setStyle(WICcSlider1::kFixed, kThresholdSteps);
  threshold->keyTranslator = &WICxltList;
  threshold->setFont(font_);
  threshold->setTextColors(15, 15, 0, 15);
  static constexpr int32_t kSliderShades[3] = {3, 3, 12};
  threshold->setLook(uiPalette(), kSliderShades, kTransparent);
  threshold->setLabeller(&thresholdLabel());
  threshold->setLive(false);
  // Set while the slider is not yet bound, so the default is not taken for a change of the
  // variable.
  threshold->setSelection(kDefaultThreshold);
  threshold->id = kThresholdHelp;
  threshold->messageAgent = this;
  (void)threshold->attach(&sysifc->variables, QNNsysvar::BADTHRESH, nullptr);
  addRow(page, 2, "'Bad Quality' threshold", kThresholdLabelWidth, threshold, 0);
  addPage(page);
  updateScrollbar();
}

void R7setupParport::addBitRows(WICcMultiText1svS** selectors, const char* items, int32_t help,
                                int tag, const char* label) {
  Controls page;
  for (int bit = 1; bit <= kBits; ++bit) {
    WICcMultiText1svS* selector = newSelectorS(font_);
    selector->setItems(items, nullptr);
    selector->id = help;
    selector->messageAgent = this;
    selector->WICcMultilineBase::agent = this;
    // The tag is all valueChanged uses to tell an input selector from an output one.
    selector->tag = tag;
    selectors[bit - 1] = selector;
    const std::string text = label + std::to_string(bit);
    // Bits count from 1 and rows from 0: bit 5 gets row 0 of the second page. A page is closed
    // after every fourth bit.
    addRow(page, (bit - 1) % kRowsPerPage, text.c_str(), kBitLabelWidth, selector, kLampColumn);
    if (bit % kRowsPerPage == 0) {
      addPage(page);
      updateScrollbar();
    }
  }
}

void R7setupParport::addRow(Controls& page, int32_t r, const char* label, int32_t labelWidth,
                            WICctrlBase* control, int32_t narrower) {
  GRCrect rect = rowRect(r);
  // Only the width shrinks, so the freed column lies at the right end of the row.
  rect.w -= narrower;
  (void)addLabelledRow(page, rect, label, labelWidth, font_, control);
}

void R7setupParport::draw(GRCdisplay& display, const GRCpoint& origin) {
  R7win::draw(display, origin);
  // Drawn after the base class so that the page does not paint over the lamps; redraw keeps the
  // same order.
  drawLamps(display, origin);
}

void R7setupParport::redraw(GRCdisplay& display, const GRCpoint& origin) {
  R7win::redraw(display, origin);
  drawLamps(display, origin);
}

void R7setupParport::drawLamps(GRCdisplay& display, const GRCpoint& origin) {
  if (currentPage < 0 || currentPage > kLastBitPage) return;
  const uint32_t states = currentPage < 2 ? inputStates : outputStates;
  // Even pages show the low four bits and odd pages the next four. With inputs 0x21, page 0 lights
  // the first lamp (bit 1) and page 1 the second (bit 6).
  const uint32_t bits = (currentPage % 2 == 0 ? states : states >> 4) & 0xF;
  for (int k = 0; k < 4; ++k) {
    const GRCpoint at = origin + GRCpoint(kLampX, kLampTop + kLampPitch * k);
    GRCcircleB outline(at, kLampDiameter, kLampColour, 1);
    display.draw(outline);
    // An unlit lamp is filled with the dark colour rather than left out, so one that has gone off
    // is cleared.
    GRCcircleF inner(at + GRCpoint(2, 2), kLampInner, (bits >> k) & 1 ? kLampColour : kDark);
    display.draw(inner);
  }
}

void R7setupParport::setStates(uint32_t inputs, uint32_t outputs) {
  // Repeated reports of the same states end here and cause no notification.
  if (inputs == inputStates && outputs == outputStates) return;
  inputStates = inputs;
  outputStates = outputs;
  notify(kWicChanged, this);
}

void R7setupParport::valueChanged(WICctrlBase* /*control*/, int tag, int oldValue, int newValue,
                                  int direction) {
  if (direction == kWicTentative || newValue == oldValue) return;
  (tag == kInputTag ? inputFunctions : outputFunctions).markChanged();
}
