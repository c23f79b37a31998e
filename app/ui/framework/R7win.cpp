/*
 * Gives the front panel's windows their common behaviour: controls grouped into pages, keys that
 * move between controls, pages and windows, a scroll indicator, and factories for controls of one
 * look. A derived window collects controls in a list, for instance with addLabelledRow(), and
 * turns the list into a page with addPage(); one page is shown at a time. Keys the focused control
 * leaves over are translated in onKey() into a focus or page step or a jump to another window. A
 * page change only sets fullRedraw, and the next redraw() then paints the whole window.
 */
#include "app/ui/framework/R7win.h"

#include "app/ui/framework/R7helpTexts.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "graphics/GRCboxF.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcIPnumber2sv.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcTextbox2sv.h"
#include "widgets/WICkeyxlt.h"
#include "widgets/WICtapTable.h"

namespace {

// The common look: text colours and frame shades of buttons and of the other controls.
constexpr uint32_t kButtonText[3] = {15, 0, 0};
constexpr int32_t kButtonShades[3] = {3, 12, 8};
constexpr uint32_t kFieldText[3] = {15, 15, 0};
constexpr int32_t kFieldShades[3] = {3, 3, 12};
constexpr int32_t kTapTimeoutMs = 1000;

// A template because the selector classes styled here are separate types that offer the same
// setters; a new one needs nothing more than those.
template <class List>
void styleList(List* list, const GRCfont& font) {
  list->setFont(&font);
  list->setTextColours(kFieldText[0], kFieldText[1], kFieldText[2]);
  list->setHighlightColour(R7win::kTransparent);
  list->setArrows("<", ">");
  list->setPalette(R7win::uiPalette());
  list->setFrameShades(kFieldShades[0], kFieldShades[1], kFieldShades[2]);
  list->keyTranslator = &WICxltSelector;
}

}  // namespace

const WICpalette& R7win::uiPalette() {
  // Built at the first call and kept until the program ends, so controls may refer to it for their
  // whole life and the order of static initialisation does not matter.
  static const WICpalette palette;
  return palette;
}

R7win::R7win(R7sysifc* model) : sysifc(model), scrollbar(15, 10, 0) {
  focusWrapMode = 0;
  // onKey() and onMessage() read keys through this translator; with a null one the window handles
  // no keys of its own.
  keyTranslator = &WICxltWindow;
}

R7win::~R7win() {
  // Sent while the indicator still exists: it is a member of the window and is destroyed after
  // this body.
  scrollbar.notify(kWicGone, &scrollbar);
  pages.clear();
}

// Pages

void R7win::addPage(Controls& controls) {
  // An empty list makes no page, so a caller may close a page it put nothing on.
  if (controls.count() == 0) return;
  // Read before the add below, which would make it true for the first page as well.
  const bool hasPage = pages.count() > 0;
  pages.add(Cpage(controls));
  // Empties the caller's list, so the same variable can collect the next page.
  controls = Controls();
  if (hasPage) {
    // Index -1 is the last element, the page just added. Pages after the first start hidden, since
    // the first one is on show.
    const Cpage& added = *pages.at(-1);
    for (int i = 0; i < added.controls.count(); ++i) {
      WICctrlBase* control = *added.controls.at(i);
      control->notify(kWicHide, control);
    }
  }
  // A negative currentPage means there is no page yet; the first one added becomes the current
  // one.
  if (currentPage < 0) currentPage = 0;
}

void R7win::hidePage(int32_t n) {
  const Cpage* shown = page(n);
  if (shown == nullptr) return;
  for (int i = 0; i < shown->controls.count(); ++i) {
    WICctrlBase* control = *shown->controls.at(i);
    control->notify(kWicHide, control);
  }
}

bool R7win::showPage(int32_t n) {
  if (n < 0 || n >= pages.count()) return false;
  // The page already shown counts as success, but its focus is left alone and nothing is redrawn.
  if (n == currentPage) return true;
  hidePage(currentPage);
  currentPage = n;
  const Cpage& target = *pages.at(n);
  // Shown from last to first, so the control that takes the focus below is the last one shown;
  // showPageControls() does the same when stepping forward.
  for (int i = target.controls.count() - 1; i >= 0; --i) {
    WICctrlBase* control = *target.controls.at(i);
    control->notify(kWicShow, control);
  }
  if (target.controls.count() > 0) {
    WICctrlBase* first = *target.controls.at(0);
    first->notify(kWicTakeFocus, first);
  }
  fullRedraw = true;
  return true;
}

bool R7win::stepPage(bool forward) {
  if (currentPage < 0) return false;
  const int32_t target = forward ? currentPage + 1 : currentPage - 1;
  // Pages do not wrap around: with three pages, a step forward from page 2 gives target 3 and is
  // refused. The test stands before hidePage(), so a refused step leaves the current page visible.
  if (target < 0 || target >= pages.count()) return false;
  hidePage(currentPage);
  currentPage = target;
  showPageControls(target, forward);
  fullRedraw = true;
  return true;
}

void R7win::showPageControls(int32_t n, bool forward) {
  const Cpage* target = page(n);
  if (target == nullptr || target->controls.count() == 0) return;
  const int count = target->controls.count();
  for (int k = 0; k < count; ++k) {
    // With three controls, a forward step shows 2, 1, 0 and focuses 0, while a backward step shows
    // 0, 1, 2 and focuses 2. Going back thus enters a page at its end.
    WICctrlBase* control = *target->controls.at(forward ? count - 1 - k : k);
    control->notify(kWicShow, control);
  }
  WICctrlBase* focused = *target->controls.at(forward ? 0 : count - 1);
  focused->notify(kWicTakeFocus, focused);
}

bool R7win::stepFocus(bool forward) {
  // With fewer than two pages the keys move the focus between controls; with more, the same keys
  // turn pages.
  if (pages.count() < 2) return tryMoveFocus(forward, true);
  return stepPage(forward);
}

// Focus and activation

void R7win::focusControl(int32_t controlId) {
  // An id of 0 or below stands for defaultId. The search may find nothing, which activate()
  // accepts.
  activate(WICcontainer::findById(controlId <= 0 ? defaultId : controlId, nullptr));
}

void R7win::activate(WICctrlBase* control) {
  // Lets callers pass the result of findById() unchecked.
  if (control == nullptr) return;
  control->notify(kWicRaise, control);
  control->notify(kWicTakeFocus, control);
  control->notify(kWicShow, control);
}

// Scroll indicator

void R7win::setScrollbarWidth(int32_t w) {
  // Places the indicator at the right edge of the screen. rowRect() and cellRect() subtract its
  // width when they are called, so set the width before laying out rows; those already placed do
  // not move. A width of 0 turns off the drawing.
  scrollbar.x = kScreenWidth - w;
  scrollbar.y = 0;
  scrollbar.notify(kWicChanged, &scrollbar);
  scrollbar.setSize({w, kScreenHeight});
  scrollbarChanged = true;
}

void R7win::updateScrollbar() {
  // With a focused child the indicator counts controls: focus position, controls on this page,
  // children in the window. Without one it counts pages, so the second of three gives set(1, 1,
  // 3).
  if (focusedChild() != nullptr) {
    const Cpage* shown = page(currentPage);
    const int32_t onPage = shown != nullptr ? shown->controls.count() : 0;
    scrollbarChanged = scrollbar.set(focusIndex(), onPage, childCount());
  } else {
    scrollbarChanged = scrollbar.set(currentPage, 1, pages.count());
  }
}

void R7win::drawScrollbar(GRCdisplay& display, const GRCpoint& origin, bool force) {
  // force draws an unchanged indicator too, but not one whose width or height is 0.
  if (!(scrollbarChanged || force) || scrollbar.width == 0 || scrollbar.height == 0) return;
  scrollbar.draw(display, {origin.x + scrollbar.x, origin.y + scrollbar.y});
  scrollbarChanged = false;
}

// Drawing

void R7win::redraw(GRCdisplay& display, const GRCpoint& origin) {
  // Comes first, so that both the full and the partial path draw the present position.
  updateScrollbar();
  if (fullRedraw) {
    // Cleared before draw(), so a full redraw requested while drawing is kept for the next call.
    fullRedraw = false;
    draw(display, origin);
    return;
  }
  WICcontainer::redraw(display, origin);
  drawScrollbar(display, origin, false);
}

void R7win::drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& area) {
  GRCboxF box({origin.x + area.x, origin.y + area.y}, {area.w, area.h}, 0);
  display.draw(box);
  // The box just drawn may have covered the indicator, so it is drawn again on top, changed or
  // not. Clearing the flag keeps drawScrollbar() from repeating this in the same pass.
  if (scrollbar.width != 0 && scrollbar.height != 0) {
    scrollbar.draw(display, {origin.x + scrollbar.x, origin.y + scrollbar.y});
    scrollbarChanged = false;
  }
}

// Keys

int32_t R7win::targetOf(int code) {
  switch (code) {
    case kKeyPhonebook: return R7winId::kPhonebook;
    case kKeyDial: return R7winId::kManualDial;
    case kKeyDisconnect: return R7winId::kDisconnect;
    default: return 0;
  }
}

void R7win::onKey(WICkeyMsg& message, bool toAgent) {
  // The container gives the focused control the key first and, in the second pass,
  // hands what is left to the window's own agent.
  WICcontainer::onKey(message, toAgent);
  // The window acts only in the first pass, and only on a key that no control has handled.
  if (message.handled || toAgent || keyTranslator == nullptr) return;
  const int code = keyTranslator->translate(message);
  switch (code) {
    case kKeyNext:
    case kKeyPrevious:
      // The result is ignored: even at the last page, where no step is possible, the key counts as
      // handled and goes no further.
      stepFocus(code == kKeyNext);
      message.handled = true;
      break;
    case kKeyEscape: {
      // Through the parent tree with this window as the asker: neither the window nor
      // its own controls are candidates.
      WICctrlBase* target = parent != nullptr ? parent->findById(defaultId, this) : nullptr;
      // Leaves the key unhandled when there is no parent or no such window, so the caller can
      // still use it.
      if (target == nullptr) return;
      target->notify(kWicRaise, target);
      target->notify(kWicTakeFocus, target);
      message.handled = true;
      break;
    }
    case kKeyPhonebook:
    case kKeyDial:
    case kKeyDisconnect: {
      const int32_t target = targetOf(code);
      // In the window the key leads to, there is nowhere to go, so the key stays unhandled.
      if (id == target) return;
      activate(WICcontainer::findById(target, nullptr));
      message.handled = true;
      break;
    }
    default: break;
  }
}

void R7win::onMessage(WICctrlBase* sender, WICkeyMsg& message) {
  if (keyTranslator == nullptr || keyTranslator->translate(message) != kKeyHelp) return;
  // Set before the text is looked up: a help key is used up even when the sender has no text or
  // there is no popup.
  message.handled = true;
  const QNTstringPool& pool = R7helpPool();
  const char* text = pool.lookup(sender != nullptr ? sender->id : 0, pool.defaultSubId);
  if (text == nullptr || text[0] == '\0' || sysifc == nullptr || sysifc->popup == nullptr) return;
  sysifc->popup->showText(text);
}

// Layout

GRCrect R7win::rowRect(int32_t row) const {
  // Leaves one pixel free between the row and the scroll indicator.
  return {0, kRowHeight * row, kScreenWidth - 1 - scrollbar.width, kRowHeight};
}

GRCrect R7win::cellRect(bool right, int32_t row) const {
  const int32_t w = scrollbar.width;
  // Two equal cells, with a pixel between them and one before the indicator. If the screen were
  // 256 wide and the indicator 6, c would be 124: the left cell covers 0 to 123 and the right one
  // 125 to 248, with the indicator from 250. An odd remainder widens the middle gap to two pixels.
  const int32_t c = (kScreenWidth - 2 - w) / 2;
  return {right ? kScreenWidth - 1 - w - c : 0, kRowHeight * row, c, kRowHeight};
}

// Factories

WICcButton2* R7win::newButton(const GRCfont& font) {
  auto* button = new WICcButton2("");
  button->setFont(font);
  button->setTextColors(kButtonText[0], kButtonText[1], kButtonText[2]);
  button->setLook(uiPalette(), kButtonShades);
  button->keyTranslator = &WICxltButton;
  // Makes the window the handler of its buttons, so it must exist for as long as they can be
  // pressed.
  button->setHandler(this);
  return button;
}

// Leaves x and y alone, for a button whose position is set elsewhere; newButtonAt() sets both.
WICcButton2* R7win::newButtonSized(const char* caption, const GRCpoint& size, const GRCfont& font) {
  WICcButton2* button = newButton(font);
  button->setText(caption);
  button->setSize(size);
  return button;
}

WICcButton2* R7win::newButtonAt(const char* caption, const GRCrect& rect, const GRCfont& font) {
  WICcButton2* button = newButton(font);
  button->setText(caption);
  button->x = rect.x;
  button->y = rect.y;
  button->setSize({rect.w, rect.h});
  return button;
}

WICcMultiText1* R7win::newSelector(const GRCfont& font) {
  auto* selector = new WICcMultiText1();
  styleList(selector, font);
  return selector;
}

// Sets the look only; the items and the variable are left to the caller, as with newSelectorU().
WICcMultiText1svS* R7win::newSelectorS(const GRCfont& font) {
  auto* selector = new WICcMultiText1svS();
  styleList(selector, font);
  return selector;
}

WICcMultiText1svU* R7win::newSelectorU(const GRCfont& font) {
  auto* selector = new WICcMultiText1svU();
  styleList(selector, font);
  return selector;
}

WICcTextbox2sv* R7win::newTextEntry(const GRCfont& font) {
  auto* entry = new WICcTextbox2sv();
  entry->setFont(font);
  entry->setEditable(true);
  entry->setTextColors(kFieldText[0], kFieldText[1], kFieldText[2]);
  entry->setPalette(uiPalette());
  entry->setFrameShades(kFieldShades[0], kFieldShades[1], kFieldShades[2]);
  entry->keyTranslator = &WICxltTextEntry;
  // Only text entries get a tap table and a tap time-out of 1000 ms; newIPentry() sets neither.
  entry->tapTable().load(WICtapTable::defaultTable());
  entry->setTapTimeout(kTapTimeoutMs);
  return entry;
}

WICcIPnumber2sv* R7win::newIPentry(const GRCfont& font) {
  auto* entry = new WICcIPnumber2sv();
  entry->setFont(font, 0);
  entry->setTextColors(kFieldText[0], kFieldText[1], kFieldText[2]);
  entry->setPalette(uiPalette());
  entry->setFrameShades(kFieldShades[0], kFieldShades[1], kFieldShades[2]);
  entry->keyTranslator = &WICxltIPentry;
  return entry;
}

WICcCombined1* R7win::addLabelledRow(Controls& page, const GRCrect& rect, const char* label,
                                     int32_t labelWidth, const GRCfont& font,
                                     WICctrlBase* control) {
  // Label and control become one combined child, and it is this row that the window and the page
  // know. The caller keeps its own pointer to the control for access to the value.
  auto* row = new WICcCombined1(control, labelWidth);
  row->setLabel(label);
  row->setFont(font);
  row->x = rect.x;
  row->y = rect.y;
  row->setSize({rect.w, rect.h});
  // Both adds are needed: this one makes the row a child of the window, the next puts it on the
  // list by which the page functions show, hide and focus it. The list becomes a page only when it
  // is given to addPage().
  add(row, true, true);
  page.add(row);
  return row;
}
