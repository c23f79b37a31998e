/*
 * Builds the controls of a settings page and collects them until the page is complete. A caller
 * makes a selector or entry, which at that point belongs to no page, hands it to row() or place(),
 * and calls closePage() after the last one. Both row() and button() end in place(), which enters
 * the control in the window and in the page list, so this is the one spot where help id and
 * message agent are set. Lists are only styled here, and their indicator bypasses the page list.
 */
#include "app/ui/framework/R7pageRows.h"

#include "app/ui/framework/R7sysifc.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICkeyxlt.h"

namespace {

// The three numbers of each group go to one setter by position, so their order matters as much as
// their values.
constexpr uint32_t kEntryText[3] = {15, 15, 0};
constexpr int32_t kEntryShades[3] = {3, 3, 12};
constexpr int32_t kLetterSpacing = 1;
constexpr uint32_t kListText[3] = {15, 0, 0};
constexpr int32_t kListShades[3] = {3, 12, 15};
constexpr int32_t kListInset = 5;
constexpr uint32_t kListHighlight = 8;
constexpr int32_t kListMargin = 3;

}  // namespace

// Reads the fonts through the window's sysifc, which must therefore be set before this object is
// made. The window is kept as a reference and has to outlive it.
R7pageRows::R7pageRows(R7win& window)
    : window_(window),
      labelFont_(window.sysifc->font("F9x5p")),
      entryFont_(window.sysifc->font("F9x5m")) {}

void R7pageRows::place(WICctrlBase* control, int32_t helpId) {
  // Without a help id the control keeps whatever id and message agent it already had; writing
  // kNoHelp would overwrite an id set by the caller.
  if (helpId != kNoHelp) {
    control->id = helpId;
    control->messageAgent = &window_;
  }
  // The two lists have different jobs: the window takes ownership, the page list only records
  // membership.
  window_.add(control, true, true);
  page_.add(control);
}

// Position and size are set before the control joins the window, so it never sits there with its
// old geometry.
void R7pageRows::place(WICctrlBase* control, const GRCrect& rect, int32_t helpId) {
  control->x = rect.x;
  control->y = rect.y;
  control->setSize({rect.w, rect.h});
  place(control, helpId);
}

// The help id goes to the combined control that wraps label and control, not to the inner control.
// The inner one must not be passed to place() as well, or it would be entered twice.
WICcCombined1* R7pageRows::row(int32_t rowIndex, const QNTastrc& label, int32_t labelWidth,
                               WICctrlBase* control, int32_t helpId) {
  auto* combined = new WICcCombined1(control, labelWidth);
  combined->setLabel(label);
  combined->setFont(labelFont_);
  place(combined, window_.rowRect(rowIndex), helpId);
  return combined;
}

WICcButton2* R7pageRows::button(const char* caption, const GRCrect& rect, int32_t helpId) {
  // The window has already given the button its rectangle, so the overload of place() without one
  // is enough.
  WICcButton2* b = window_.newButtonAt(caption, rect, labelFont_);
  place(b, helpId);
  return b;
}

// Controls placed so far reach the window's pages only here. The scroll bar is updated second
// because it has to take the new page into account.
void R7pageRows::closePage() {
  window_.addPage(page_);
  window_.updateScrollbar();
}

// The items are set before the variable is attached, so that a value delivered by the attach finds
// its item. With no value table the item index is the value: for ":Off:On", 0 selects Off and 1
// selects On.
WICcMultiText1svU* R7pageRows::selectorU(const char* items, int32_t variable) {
  WICcMultiText1svU* selector = window_.newSelectorU(labelFont_);
  selector->setItems(items, nullptr);
  (void)selector->attach(&window_.sysifc->variables, variable, nullptr);
  return selector;
}

// Works like selectorU() but makes the S variant of the selector.
WICcMultiText1svS* R7pageRows::selectorS(const char* items, int32_t variable) {
  WICcMultiText1svS* selector = window_.newSelectorS(labelFont_);
  selector->setItems(items, nullptr);
  (void)selector->attach(&window_.sysifc->variables, variable, nullptr);
  return selector;
}

WICcTextbox2sv* R7pageRows::freeEntry(bool masked) {
  WICcTextbox2sv* entry = window_.newTextEntry(entryFont_);
  entry->setMasked(masked);
  return entry;
}

// Builds on freeEntry(), so bound and unbound entries look the same. The mask is set before the
// variable is attached, and its text never appears unmasked.
WICcTextbox2sv* R7pageRows::textEntry(int32_t variable, bool masked) {
  WICcTextbox2sv* entry = freeEntry(masked);
  (void)entry->attach(&window_.sysifc->variables, variable, nullptr);
  return entry;
}

// Called last by numberEntry(), after the empty value and the hint are set, so that a first value
// meets a finished entry.
void R7pageRows::bind(QNTsvarBase& control, int32_t variable) const {
  (void)control.attach(&window_.sysifc->variables, variable, nullptr);
}

void R7pageRows::styleNumberEntry(WICcTextbox2& entry) const {
  entry.setFont(entryFont_);
  entry.setLetterSpacing(kLetterSpacing);
  entry.setEditable(true);
  entry.setTextColors(kEntryText[0], kEntryText[1], kEntryText[2]);
  entry.setPalette(R7win::uiPalette());
  entry.setFrameShades(kEntryShades[0], kEntryShades[1], kEntryShades[2]);
  entry.keyTranslator = &WICxltNumberEntry;
  // Digits only: the tap table stays empty.
  (void)entry.tapTable().load("");
  entry.setTapTimeout(kTapTimeoutMs);
}

// The list gets a pointer to the font member, not to a temporary copy. The agent is set at the
// end, after the calls that change the look.
void R7pageRows::styleList(WICcMultiText1& list, WICintvalAgent* agent) const {
  list.setFont(&labelFont_);
  list.setTextColours(kListText[0], kListText[1], kListText[2]);
  list.setLetterSpacing(kLetterSpacing);
  list.setTextInset(kListInset);
  list.setHighlightColour(kListHighlight);
  list.setArrows(nullptr, nullptr);
  list.setPalette(R7win::uiPalette());
  list.setFrameShades(kListShades[0], kListShades[1], kListShades[2]);
  list.setMargins(kListMargin, kListMargin);
  list.setVisibleLines(0);
  list.setSelectMode(WICcMultilineBase::kEditMode);
  list.agent = agent;
  list.tag = 0;
}

// The indicator is added to the window but not to the page list, so it takes no part in the focus
// steps. The parameter named place hides the method of that name inside this function.
WICcScollIndic2* R7pageRows::listIndicator(WICcMultiText1& list, const GRCrect& place) const {
  auto* indicator = new WICcScollIndic2(15, 10, 0);
  indicator->x = place.x;
  indicator->y = place.y;
  indicator->setSize({place.w, place.h});
  window_.add(indicator, true, true);
  // The link must exist before updateIndicator(), which otherwise would have no indicator to feed.
  list.indicator = indicator;
  list.updateIndicator();
  return indicator;
}
