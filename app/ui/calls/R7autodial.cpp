/*
 * Shows the phonebook as a sorted grid and calls the buddy that is picked. rebuild copies the
 * model's buddies into records, refreshStatus updates the states in those copies, and both sort
 * again, which changes the indexes. The cursor is therefore carried across a sort by its text, and
 * dial goes back to the phonebook by buddy id. The knob press and the phonebook key both end in
 * dial.
 */
#include "app/ui/calls/R7autodial.h"

#include "QNFTlib/containers/QNTquicksort.h"
#include "QNFTlib/sorting/QNTcompareLS.h"
#include "app/common/Buddy.h"
#include "app/common/BuddyProtocol.h"
#include "app/ui/framework/R7sysifc.h"
#include "graphics/GRCcircleB.h"
#include "graphics/GRCcircleF.h"
#include "graphics/GRCroundrectF.h"
#include "graphics/GRCtext.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICkeyxlt.h"

namespace {

constexpr uint32_t kWhite = 15;
constexpr uint32_t kHighlight = 10;
constexpr uint32_t kBlack = 0;
constexpr int32_t kLetterSpacing = 1;
constexpr int kCursorFlag = 2;

constexpr int32_t kIndicatorWidth = 6;
constexpr int32_t kGridWidth = R7win::kScreenWidth - kIndicatorWidth;
constexpr int32_t kMargin = 4;
constexpr int32_t kGap = 1;
constexpr int32_t kColumns = 2;
constexpr int32_t kRows = 4;

QNTastr prefixed(const char* prefix, const QNTastrc& nickname) {
  QNTastr text(prefix);
  text += nickname;
  return text;
}

}  // namespace

// The grid

QNTastr BuddyGrid::cellText(const Buddy& buddy) {
  switch (buddy.protocol) {
    case BuddyProtocol::kRVCP:
    case BuddyProtocol::kRVCPD: return buddy.nickname;
    case BuddyProtocol::kSIP: return prefixed("sip: ", buddy.nickname);
    case BuddyProtocol::kRTP: return prefixed("rtp: ", buddy.nickname);
    // Any other protocol still gets a record, with an empty cell text.
    default: return {};
  }
}

bool BuddyGrid::sortsBefore(const Rec& a, int /*mode*/, const Rec& b) {
  // The status numbers rise from unknown (0) to online (2), so the larger one goes first.
  if (a.status != b.status) return a.status > b.status;
  return a.text.compare(b.text, false) < 0;
}

void BuddyGrid::sortRecords() {
  records.sort(QNTquicksort<Rec>(), QNTcompareLS<Rec>(sortsBefore, 0));
}

QNTastr BuddyGrid::cursorText() const {
  const Rec* record = selection() < 0 ? nullptr : records.at(selection());
  return record != nullptr ? record->text : QNTastr();
}

bool BuddyGrid::selectText(const QNTastrc& text) {
  for (int i = 0; i < records.count(); ++i) {
    // Compares the complete text, prefix included. When two buddies show the same text the first
    // in the sorted order is taken, so the cursor can change from one to the other.
    if (records.at(i)->text == text) {
      setSelection(i);
      return true;
    }
  }
  return false;
}

void BuddyGrid::draw(GRCdisplay& display, const GRCpoint& origin) {
  // The frame goes first so that the cells are painted over it.
  palette.drawFrame(display, origin, size(), 0);
  WICcGridSizedBase::draw(display, origin);
}

void BuddyGrid::drawItem(GRCdisplay& display, int32_t item, const GRCrect& cell, int flags) {
  const Rec* record = item < 0 ? nullptr : records.at(item);
  if (record == nullptr) return;
  const GRCrect box(cell.x + kTextIndent, cell.y, cell.w - kTextIndent, cell.h);
  uint32_t ink = kWhite;
  if ((flags & kCursorFlag) != 0) {
    // The bar starts at 13, five pixels before the text indent of 18, and ends one pixel past the
    // cell's right edge (13 + w - 12 = w + 1).
    GRCroundrectF fill({cell.x + 13, cell.y}, {cell.w - 12, cell.h}, kHighlight, 0);
    display.draw(fill);
    ink = kBlack;
  }
  if (record->status != Buddy::kStatusUnknown) {
    // The ring is inset by 1 pixel and the dot by 3, which keeps them concentric: in a cell 15
    // high the ring measures 13 and the dot 9.
    GRCcircleB ring({cell.x + 1, cell.y + 1}, cell.h - 2, kWhite, 1);
    display.draw(ring);
    if (record->status == Buddy::kStatusOnline) {
      GRCcircleF dot({cell.x + 3, cell.y + 3}, cell.h - 6, kWhite);
      display.draw(dot);
    }
  }
  // Only this copy is shortened to fit; the record keeps its full text, which sorting and
  // selectText compare.
  QNTastr shown = record->text;
  (void)font.fitText(shown, kLetterSpacing, box.w, "...");
  GRCtext text;
  text.setFont(&font, 0);
  text.setColors(ink, R7win::kTransparent, 0);
  text.setLetterSpacing(kLetterSpacing);
  text.setText(shown.text());
  text.place(box.position(), box.size(), 0, 1);
  display.draw(text);
}

// The window

R7autodial::R7autodial(R7sysifc* model) : R7win(model) {
  indicator = new WICcScollIndic2(15, 10, 0);
  indicator->x = kGridWidth;
  indicator->y = 0;
  indicator->setSize({kIndicatorWidth, kScreenHeight});
  add(indicator, true, true);

  grid = new BuddyGrid();
  grid->x = 0;
  grid->y = 0;
  grid->font = model->font("F9x5p");
  grid->setSpacing(kMargin, kMargin, kGap, kGap);
  grid->setGrid(kColumns, kRows);
  grid->setSize({kGridWidth, kScreenHeight});
  grid->keyTranslator = &WICxltList;
  grid->palette.assign(uiPalette());
  grid->agent = this;
  grid->tag = 0;
  grid->setSelectMode(WICcMultilineBase::kDirectMode);
  // The link must be in place before updateIndicator is called.
  grid->indicator = indicator;
  grid->updateIndicator();
  grid->messageAgent = this;
  grid->id = kGridId;
  add(grid, true, true);
}

void R7autodial::onKey(WICkeyMsg& message, bool toAgent) {
  // The base window sees the key first; the phonebook key dials only if nothing has handled it by
  // then.
  R7win::onKey(message, toAgent);
  if (message.handled || toAgent || keyTranslator == nullptr) return;
  if (keyTranslator->translate(message) != kKeyPhonebook) return;
  message.handled = true;
  dial(grid->selection());
}

void R7autodial::valueChanged(WICctrlBase* /*control*/, int /*tag*/, int /*oldValue*/, int newValue,
                              int direction) {
  // Cursor moves arrive as tentative changes; every other direction counts as a press and dials.
  if (direction != kWicTentative) dial(newValue);
}

void R7autodial::rebuild() {
  // Must be read before the records are cleared. The text is kept instead of the index because the
  // refill and the sort can put the same buddy elsewhere.
  const QNTastr remembered = grid->cursorText();
  grid->records.clear();
  grid->setCount(0);
  for (int i = 0; i < sysifc->buddies.count(); ++i) {
    const Buddy& buddy = *sysifc->buddies.at(i);
    BuddyGrid::Rec record;
    record.status = static_cast<int16_t>(buddy.status);
    record.protocol = static_cast<int16_t>(buddy.protocol);
    record.buddyId = buddy.id;
    record.text = BuddyGrid::cellText(buddy);
    grid->records.add(record);
    grid->setCount(grid->records.count());
  }
  grid->sortRecords();
  grid->notify(kWicChanged, grid);
  (void)grid->selectText(remembered);
}

void R7autodial::refreshStatus() {
  const QNTastr remembered = grid->cursorText();
  bool changed = false;
  for (int i = 0; i < grid->records.count(); ++i) {
    BuddyGrid::Rec& record = *grid->records.at(i);
    // Only kRVCP records are updated here; kRVCPD, SIP and RTP ones keep the status that rebuild
    // copied.
    if (record.protocol != static_cast<int16_t>(BuddyProtocol::kRVCP)) continue;
    const auto status = static_cast<int16_t>(sysifc->buddies.statusOf(record.buddyId));
    if (status == record.status) continue;
    record.status = status;
    changed = true;
  }
  // Without a change there is no new sort, and firstRefresh stays as it is.
  if (!changed) return;
  grid->notify(kWicChanged, grid);
  grid->sortRecords();
  // The first refresh that finds a change, if nothing was dialled before, leaves the cursor at its
  // index, so it may now stand on another buddy: with the cursor at 0 on offline "Anna", "Zoe"
  // coming online sorts to 0 and is under it. Later refreshes follow the text.
  if (firstRefresh) {
    firstRefresh = false;
    return;
  }
  (void)grid->selectText(remembered);
}

void R7autodial::dial(int32_t index) {
  const BuddyGrid::Rec* record = index < 0 ? nullptr : grid->records.at(index);
  if (record == nullptr) return;
  // The index counts sorted records, not phonebook entries, so the buddy is looked up by id; it
  // may also have been removed since the last rebuild.
  const Buddy* buddy = sysifc->buddies.findById(record->buddyId);
  if (buddy == nullptr) return;
  sysifc->call(*buddy);
  firstRefresh = false;
  focusControl(kStatusWindow);
}
