/*
 * Runs keypad text entry as a machine of three states (idle, focused, editing) and paints the
 * result. A key becomes a logical code, which starts or ends the edit, moves the cursor, deletes,
 * or types directly or through the tap table. A pending tap character already stands in the text
 * at cursor_; the cursor steps past it only when it is accepted. Painting picks a window of the
 * text around the cursor while editing, and the whole fitted text or the hint otherwise.
 */
#include "widgets/WICcTextbox.h"

#include "graphics/GRCboxF.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCtext.h"
#include "widgets/WICkeyxlt.h"

namespace {

// Logical codes of the text entry translators.
enum TextCode : int {
  // The order matters: onKey sends codes from 1 to 8 to editKey and codes from kFirstKey up to
  // typeKey.
  kPress = 0,
  kCommit = 1,
  kCancel = 2,
  kLeft = 3,
  kRight = 4,
  kStart = 5,
  kEnd = 6,
  kDeleteAt = 7,
  kDeleteBefore = 8,
  kFirstKey = 9,
};
// Without a table, codes 9 to 103 type the character code + 23.
constexpr int kLastDirect = 103;
// Code 9 types character 32 (space) and code 103 types character 126 (~), so the direct codes
// cover printable ASCII.
constexpr int kDirectOffset = 23;

}  // namespace

void WICcTextboxBase::onTimer(uint64_t /*now*/) { tapTimeout(); }

void WICcTextboxBase::tapTimeout() {
  // A pending character has the index cursor_, so a cursor at the end of the text means there is
  // nothing to accept.
  if (state_ != kEditing || cursor_ >= text_.length()) return;
  ++cursor_;
  tapTable_.endPending();
  notify(kWicChanged, this);
}

void WICcTextboxBase::valueEntered(const QNTastrc& value, int setByProgram) {
  if (agent_ != nullptr) agent_->valueChanged(this, value, setByProgram);
}

void WICcTextboxBase::setText(const QNTastrc& value) {
  text_ = value;
  saved_ = value;
  // The edit ends before the agent is told, so an agent that reads the box back finds the new text
  // and a settled state.
  if (state_ == kEditing) state_ = kFocused;
  endTap();
  valueEntered(text_, 1);
  notify(kWicChanged, this);
}

void WICcTextboxBase::startEditing() {
  if (!editable_) return;
  saved_ = text_;
  state_ = kEditing;
  cursor_ = text_.length();
  endTap();
}

void WICcTextboxBase::endTap() {
  tapTable_.endPending();
  stop();
}

bool WICcTextboxBase::setFocus(bool on) {
  if (on) {
    if (state_ == kIdle) {
      state_ = kFocused;
      notify(kWicChanged, this);
    }
    return true;
  }
  if (state_ == kIdle) return true;
  // The agent is not told here: the text only returns to what it was when the edit began.
  if (state_ == kEditing) text_ = saved_;
  endTap();
  state_ = kIdle;
  notify(kWicChanged, this);
  return true;
}

void WICcTextboxBase::onKey(WICkeyMsg& message, bool toAgent) {
  if (toAgent) {
    sendToAgent(message);
    return;
  }
  // An idle box leaves the message unhandled, so a container that routed it here can still act on
  // it.
  if (message.handled || state_ == kIdle || keyTranslator == nullptr) return;
  const int code = keyTranslator->translate(message);
  if (code < 0) return;
  bool changed = false;
  if (code == kPress) {
    endTap();
    // A press counts as handled even when the box is not editable and nothing changes.
    message.handled = true;
    if (state_ == kEditing) {
      state_ = kFocused;
      valueEntered(text_, 0);
      changed = true;
    } else if (editable_) {
      saved_ = text_;
      state_ = kEditing;
      cursor_ = text_.length();
      changed = true;
    }
  } else if (state_ == kEditing) {
    // Set before the key is tried, so a cursor move refused at either end of the text does not
    // reach the container as a focus step.
    message.handled = true;
    changed = code < kFirstKey ? editKey(code, message) : typeKey(code);
  }
  if (changed) notify(kWicChanged, this);
}

bool WICcTextboxBase::editKey(int code, WICkeyMsg& /*message*/) {
  // Ending the tap first keeps a later press from replacing whatever character the cursor then
  // stands on.
  endTap();
  const int32_t length = text_.length();
  switch (code) {
    case kCommit: valueEntered(text_, 0); return true;
    case kCancel:
      text_ = saved_;
      state_ = kFocused;
      return true;
    case kLeft:
      if (cursor_ <= 0) return false;
      --cursor_;
      return true;
    case kRight:
      if (cursor_ >= length) return false;
      ++cursor_;
      return true;
    case kStart:
      if (cursor_ == 0) return false;
      cursor_ = 0;
      return true;
    case kEnd:
      if (cursor_ == length) return false;
      cursor_ = length;
      return true;
    case kDeleteAt:
      if (length == 0 || cursor_ >= length) return false;
      text_.erase(cursor_, 1);
      return true;
    case kDeleteBefore:
      if (length == 0 || cursor_ <= 0) return false;
      --cursor_;
      text_.erase(cursor_, 1);
      return true;
    default: return false;
  }
}

bool WICcTextboxBase::typeKey(int code) {
  // With a tap table the code is a key number counted from 0, not a character.
  if (!tapTable_.isEmpty()) return tapKey(code - kFirstKey);
  endTap();
  // The test is >= because setText can store a text longer than the maximum; such a text takes no
  // more characters until it has been shortened.
  if (code > kLastDirect || text_.length() >= maxLength_) return false;
  text_.insertRepeated(cursor_, code + kDirectOffset, 1);
  ++cursor_;
  return true;
}

// Applies the table's answer to the text. With "AB" and the cursor at 2, an insert of C gives
// "ABC" with the cursor still at 2; a replace then changes that C in place, while an accept moves
// the cursor to 3 and inserts the next character there. Only the two inserting answers look at the
// maximum, since a replace keeps the length.
bool WICcTextboxBase::tapKey(int key) {
  char character = 0;
  const int answer = tapTable_.press(key, character);
  const bool full = text_.length() >= maxLength_;
  switch (answer) {
    case WICtapTable::kInsert:
      if (full) break;
      text_.insertRepeated(cursor_, static_cast<unsigned char>(character), 1);
      start(tapTimeout_);
      return true;
    case WICtapTable::kAcceptInsert:
      if (full) {
        // Refused: the pending character is accepted as the time-out would.
        endTap();
        if (cursor_ >= text_.length()) return false;
        ++cursor_;
        return true;
      }
      ++cursor_;
      text_.insertRepeated(cursor_, static_cast<unsigned char>(character), 1);
      start(tapTimeout_);
      return true;
    case WICtapTable::kReplace:
      if (cursor_ >= text_.length()) {
        // No pending character in the text any more: the press starts a new one.
        tapTable_.endPending();
        return tapKey(key);
      }
      text_.setChar(cursor_, static_cast<unsigned char>(character));
      start(tapTimeout_);
      return true;
    default: stop(); return false;
  }
  // An insertion refused at the maximum leaves nothing pending to replace later.
  endTap();
  return false;
}

// Chooses the visible part so that the cursor's cell and the marks fit into the given cells. For
// 10 cells and 20 characters, cursor 3 shows characters 0 to 8 and a right mark; cursor 10 shows 6
// to 13 between two marks, with the cursor in cell 5; cursor 20 shows 12 to 19 after a left mark,
// with the cursor in cell 9.
WICcTextbox2::Window WICcTextbox2::editWindow(int32_t cells, int32_t length, int32_t cursor) {
  Window w;
  // Strictly less: a text that fills every cell would leave none for a cursor standing behind its
  // last character.
  if (length < cells) {
    w.count = length;
    w.column = cursor;
    return w;
  }
  if (cells < 3) {
    // No room for marks: the characters from the cursor.
    w.start = cursor < length ? cursor : length;
    w.count = cells < length - w.start ? (cells > 0 ? cells : 0) : length - w.start;
    return w;
  }
  if (cursor < cells / 2) {
    w.count = cells - 1;
    w.rightMark = true;
    w.column = cursor;
    return w;
  }
  if (cursor > length - cells / 2) {
    w.start = length - (cells - 2);
    w.count = length - w.start;
    w.leftMark = true;
    w.column = cursor - w.start + 1;
    return w;
  }
  w.start = cursor - (cells - 2) / 2;
  // With 10 cells and cursor 5 the start would be 1; showing character 0 in place of the mark
  // costs no cell.
  if (w.start <= 1) {
    // One hidden character is not worth a mark: the window starts at the text.
    w.start = 0;
    w.count = cells - 1;
    w.column = cursor;
  } else {
    w.count = cells - 2;
    w.leftMark = true;
    w.column = cursor - w.start + 1;
  }
  w.rightMark = w.start + w.count < length;
  return w;
}

void WICcTextbox2::setTextColors(uint32_t idle, uint32_t focused, uint32_t editing) {
  textColors_[0] = idle;
  textColors_[1] = focused;
  textColors_[2] = editing;
}

void WICcTextbox2::setFrameShades(int32_t idle, int32_t focused, int32_t editing) {
  frameShades_[0] = idle;
  frameShades_[1] = focused;
  frameShades_[2] = editing;
}

QNTastr WICcTextbox2::maskedText() const {
  const QNTastr& value = text();
  if (!masked_) return value;
  QNTastr stars;
  stars.appendRepeated('*', value.length());
  // The stars keep the length of the text, so the cursor's index is valid in both strings.
  if (state() == kEditing && tapTable().isPending() && cursor() < value.length()) {
    stars.setChar(cursor(), static_cast<unsigned char>(value.text()[cursor()]));
  }
  return stars;
}

QNTastr WICcTextbox2::editingText(int32_t* column) const {
  const QNTastr value = maskedText();
  // The 8 pixels are the margins of 4 on each side that draw leaves.
  const int32_t cells = cellWidth() > 0 ? (width - 8) / cellWidth() : 0;
  const Window w = editWindow(cells, value.length(), cursor());
  QNTastr shown;
  if (w.leftMark) shown += "<";
  shown.append(QNTastr::midCount(value, w.start, w.count));
  if (w.rightMark) shown += ">";
  if (column != nullptr) *column = w.column;
  return shown;
}

QNTastr WICcTextbox2::idleText() const {
  QNTastr shown;
  if (!text().isEmpty() || hint().isEmpty()) {
    shown += prefix_;
    shown.append(maskedText());
    shown += suffix_;
  } else {
    shown = hint();
  }
  font_.fitText(shown, spacing_, width - 8, "...");
  return shown;
}

QNTastr WICcTextbox2::shownText(int32_t* column) const {
  if (column != nullptr) *column = 0;
  return state() == kEditing ? editingText(column) : idleText();
}

void WICcTextbox2::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int32_t s = state();
  palette_.drawFrame(display, origin, size(), frameShades_[s]);
  if (!font_.isValid()) return;
  const bool editing = s == kEditing;
  int32_t column = 0;
  const QNTastr shown = shownText(&column);
  const GRCpoint areaPos = origin + GRCpoint(4, 0);
  GRCtext label;
  label.setFont(&font_, 0);
  label.setColors(textColors_[s], kGrcNoColour, 0);
  label.setLetterSpacing(static_cast<uint16_t>(spacing_));
  label.setText(shown.text());
  label.place(areaPos, {width - 8, height}, editing ? 0 : 1, 1);
  display.draw(label);
  if (!editing) return;
  const int32_t w = cellWidth();
  const int32_t fh = font_.height();
  // The bar is placed by counting cells as wide as a space plus the letter spacing, so it lines up
  // with characters of that same advance.
  GRCboxF bar(areaPos + GRCpoint(w * column, fh + (height - fh) / 2), {w, 2}, textColors_[s]);
  display.draw(bar);
}
