/*
 * Holds the items of a text list and connects them to the line logic of WICcMultilineBase. The
 * filling methods clear or change items_, and filled() then hands the new count to the base class;
 * layout() turns height, margins and font into a line height and a number of visible lines. draw()
 * walks the visible lines and leaves the painting to the subclass. The count and the number of
 * items can differ, because layout() sets the count to 0 without a font while the items stay, so
 * code that reads the selection checks both.
 */
#include "widgets/WICcMultiTxtBase.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "QNFTlib/containers/QNTquicksort.h"
#include "QNFTlib/strings/QNTcharTable.h"
#include "graphics/GRCtext.h"
#include "widgets/WICkeyxlt.h"

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

void WICcMultiTxtBase::setSize(const GRCpoint& size) {
  WICctrlBase::setSize(size);
  layout();
}

void WICcMultiTxtBase::setVisibleLines(int32_t n) {
  if (n == wanted_) return;
  wanted_ = n;
  layout();
}

// Lays nothing out by itself: the line height follows the new margins at the next layout(), while
// draw() uses them at once. Set them before the size.
void WICcMultiTxtBase::setMargins(int32_t horizontal, int32_t vertical) {
  hMargin_ = horizontal;
  vMargin_ = vertical;
}

void WICcMultiTxtBase::layout() {
  const int32_t inner = std::max(height - 2 * vMargin_, 0);
  if (wanted_ >= 1) {
    // The remainder stays unused at the bottom: 46 inner pixels over 4 lines give 11 each and
    // leave 2.
    linePixels_ = inner / wanted_;
    WICcMultilineBase::setVisibleLines(wanted_, 1);
    return;
  }
  const int32_t h = lineHeight();
  if (h < 1) {
    // Without a font nothing can be shown until the list is filled again.
    linePixels_ = h;
    setCount(0);
    return;
  }
  // A list lower than one line of the font shows no line at all.
  const int32_t n = inner / h;
  // The lines share the spare pixels: 46 pixels and a font 14 high give 3 lines of 15.
  linePixels_ = n >= 1 ? inner / n : 0;
  WICcMultilineBase::setVisibleLines(n, 1);
}

void WICcMultiTxtBase::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (visibleLines() == 0) return;
  drawFrame(display, origin);
  if (items_.count() == 0) return;
  GRCpoint position = origin + GRCpoint(hMargin_, vMargin_);
  const GRCpoint lineSize(width - 2 * hMargin_, linePixels_);
  // The count can be 0 while items exist, so all three limits are needed to keep at() inside the
  // items.
  const int32_t end = std::min({top() + visibleLines(), items_.count(), count()});
  for (int32_t i = top(); i < end; ++i) {
    int flags = 0;
    if (i == savedSelection() && isEditing()) flags |= kSavedLine;
    if (i == selection()) flags |= kSelectedLine;
    drawItem(display, position, lineSize, *items_.at(i), flags);
    position.y += linePixels_;
  }
}

int32_t WICcMultiTxtBase::findByKey(const WICkeyMsg& message) {
  return jumpAgent_ != nullptr ? jumpAgent_->find(message, *this) : -1;
}

void WICcMultiTxtBase::onKey(WICkeyMsg& message, bool toAgent) {
  WICcMultilineBase::onKey(message, toAgent);
  // The jump is a last resort: it runs only for a key that the base class left unhandled, and only
  // when there is another line to go to.
  if (toAgent || message.handled || !isEditing() || count() <= 1) return;
  const int32_t index = findByKey(message);
  if (index < 0) return;
  // The key is used up even when the index lies past the count and no jump follows.
  message.handled = true;
  if (index < count()) {
    leaveEditing();
    scrollTo(index);
    notify(kWicChanged, this);
  }
  // The jump left the editing state; a list in kEditMode that is now focused goes back into it, so
  // the user can go on typing letters.
  if (selectMode() == kEditMode && state() == kFocused) {
    resumeEditing();
    notify(kWicChanged, this);
  }
}

int32_t WICcMultiTxtBase::SkipAgentASCII::find(const WICkeyMsg& message,
                                               const WICcMultiTxtBase& list) {
  if (list.keyTranslator == nullptr) return -1;
  int c = list.keyTranslator->translate(message);
  if (c < 0) return -1;
  // Codes above 0xFF bypass QNFtoUpper() and are compared as they are.
  const auto fold = [this](int ch) { return exactCase || ch > 0xFF ? ch : QNFtoUpper(ch); };
  c = fold(c);
  const int32_t n = list.itemCount();
  for (int32_t i = 0; i + 1 < n; ++i) {
    const int first = static_cast<unsigned char>(list.item(i)->text.text()[0]);
    if (fold(first) >= c) return i;
  }
  return n - 1;
}

void WICcMultiTxtBase::appendItem(const char* text, int length, int32_t flags, int32_t value) {
  auto rec = std::make_unique<Rec>();
  rec->text.assign(text, length);
  rec->flags = flags;
  rec->value = value;
  // The record stays with the unique_ptr until a slot exists, so it is freed if the exception is
  // thrown.
  Rec** slot = items_.insertSlot(items_.count());
  if (slot == nullptr) throw std::bad_alloc();
  *slot = rec.release();
}

void WICcMultiTxtBase::addItem(const QNTastrc& text, int32_t flags, int32_t value) {
  appendItem(text.text(), text.length(), flags, value);
  filled();
}

void WICcMultiTxtBase::setItems(const QNTastrc& list, const int32_t* values) {
  removeAll();
  if (!list.isEmpty()) {
    const char separator[2] = {list.text()[0], 0};
    int32_t i = 0;
    int pos = 1;
    const auto valueOf = [&](int32_t n) { return values != nullptr ? values[n] : n; };
    // For ":Off:On" the loop adds "Off" from positions 1 to 3 and the rest, "On", is added after
    // it. Two separators in a row make an empty item, but one at the very end adds nothing.
    for (int next = list.findFirstOf(separator, pos); next >= 0;
         next = list.findFirstOf(separator, pos)) {
      appendItem(list.text() + pos, next - pos, 0, valueOf(i));
      ++i;
      pos = next + 1;
    }
    if (pos < list.length()) appendItem(list.text() + pos, list.length() - pos, 0, valueOf(i));
  }
  filled();
}

void WICcMultiTxtBase::setItemsFromTable(const ValueText* table) {
  removeAll();
  for (const ValueText* r = table; r != nullptr && r->text != nullptr && r->text[0] != 0; ++r) {
    appendItem(r->text, static_cast<int>(std::strlen(r->text)), 0, r->value);
  }
  filled();
}

void WICcMultiTxtBase::setItemsFromEntries(const TextValue* table) {
  removeAll();
  for (const TextValue* r = table; r != nullptr && r->text != nullptr; ++r) {
    appendItem(r->text, static_cast<int>(std::strlen(r->text)), 0, r->value);
  }
  filled();
}

void WICcMultiTxtBase::setItemsFromArray(const char* const* texts, const int32_t* values) {
  removeAll();
  for (int32_t i = 0; texts != nullptr && texts[i] != nullptr && texts[i][0] != 0; ++i) {
    appendItem(texts[i], static_cast<int>(std::strlen(texts[i])), 0,
               values != nullptr ? values[i] : i);
  }
  filled();
}

void WICcMultiTxtBase::setItemList(std::initializer_list<const char*> texts) {
  removeAll();
  int32_t i = 0;
  for (const char* text : texts) {
    if (text == nullptr || text[0] == 0) break;
    appendItem(text, static_cast<int>(std::strlen(text)), 0, i++);
  }
  filled();
}

void WICcMultiTxtBase::setWrappedText(const QNTastrc& text, const GRCtext& measurer) {
  removeAll();
  if (!text.isEmpty()) {
    QNTastr wrapped(text);
    // wordWrap() writes its line ends into the characters it is given, so it works on a copy. The
    // width is read now and a later size change does not wrap again, so size and margins must be
    // set first.
    char* chars = wrapped.getBuffer(wrapped.length());
    measurer.wordWrap(innerWidth(), chars);
    const QNTastrc lines(chars);
    const char breaks[] = {kCr, kLf, 0};
    int32_t line = 0;
    int pos = 0;
    // CR and LF each end a line, so the pair together yields an empty line in between.
    for (int next = lines.findFirstOf(breaks, pos); next >= 0;
         next = lines.findFirstOf(breaks, pos)) {
      appendItem(chars + pos, next - pos, 0, line++);
      pos = next + 1;
    }
    if (pos < lines.length()) appendItem(chars + pos, lines.length() - pos, 0, line);
  }
  filled();
}

void WICcMultiTxtBase::clearItems() {
  if (items_.count() == 0) return;
  removeAll();
  filled();
  notify(kWicChanged, this);
}

void WICcMultiTxtBase::removeItem(int32_t index) {
  if (index < 0 || index >= items_.count()) return;
  items_.remove(index);
  filled();
}

void WICcMultiTxtBase::setItemText(int32_t index, const QNTastrc& text) {
  if (index < 0 || index >= items_.count()) return;
  items_.detach();
  items_.at(index)->text = text;
  notify(kWicChanged, this);
}

void WICcMultiTxtBase::sort(const QNTcompare2<Rec>& comparator) {
  items_.sort(QNTquicksort<Rec>(), comparator);
}

QNTastr WICcMultiTxtBase::itemText(int32_t index) const {
  const Rec* rec = item(index);
  return rec != nullptr ? rec->text : QNTastr();
}

int32_t WICcMultiTxtBase::selectedValue() const {
  // Without lines the answer is 0, even if items are still stored.
  const Rec* rec = count() > 0 ? item(selection()) : nullptr;
  return rec != nullptr ? rec->value : 0;
}

bool WICcMultiTxtBase::selectValue(int32_t v) {
  const int32_t n = std::min(items_.count(), count());
  int32_t index = -1;
  if (v >= 0 && v < n && items_.at(v)->value == v) {
    index = v;
  } else {
    for (int32_t i = 0; i < n && index < 0; ++i) {
      if (items_.at(i)->value == v) index = i;
    }
  }
  if (index < 0) return false;
  leaveEditing();
  scrollTo(index);
  notify(kWicChanged, this);
  return true;
}
