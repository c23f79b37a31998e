/*
 * Edits an IPv4 address in place and paints it. Keys are translated to logical codes and handled
 * according to the state: idle ignores them, focused can open an edit, and editing changes the
 * padded text in edit_. Typed digits live only in that text until commitEdit parses it into
 * value_, while saved_ holds the address that a cancel or a loss of focus restores. The edit text
 * is padded during editing and plain otherwise, and the cursor arithmetic relies on this.
 */
#include "widgets/WICcIPnum.h"

#include <cstdio>

#include "QNFTlib/net/QNTipAddr.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCtext.h"
#include "widgets/WICkeyxlt.h"

namespace {

// Logical codes of the address entry translator.
enum IpCode : int {
  kPress = 0,
  kCommit = 1,
  kCancel = 2,
  kLeft = 3,
  kRight = 4,
  kStart = 5,
  kEnd = 6,
  kClear = 7,
  kDigit0 = 8,
  kDigit9 = 17,
};

uint32_t octet(uint32_t address, int k) { return address >> (24 - 8 * k) & 0xFF; }

}  // namespace

WICcIPnumBase::WICcIPnumBase() { format(0, false); }

void WICcIPnumBase::format(uint32_t address, bool padded) {
  std::snprintf(edit_, sizeof edit_, padded ? "%03u.%03u.%03u.%03u" : "%u.%u.%u.%u",
                octet(address, 0), octet(address, 1), octet(address, 2), octet(address, 3));
}

void WICcIPnumBase::valueChanged(uint32_t newValue) {
  // The pointer refers to the parameter, so an agent may use it only during the call.
  if (agent_ != nullptr) agent_->valueChanged(this, &newValue, 0);
}

void WICcIPnumBase::setValue(uint32_t newValue) {
  value_ = newValue;
  saved_ = newValue;
  format(value_, false);
  if (state_ == kEditing) state_ = kFocused;
  notify(kWicChanged, this);
}

bool WICcIPnumBase::setValueText(const char* text) {
  QNTipAddr address;
  if (text == nullptr || address.parse(text) != 1) return false;
  setValue(address.address);
  return true;
}

void WICcIPnumBase::startEditing() {
  cursor_ = 0;
  format(value_, true);
  state_ = kEditing;
  saved_ = value_;
}

// Expects the padded form in edit_, as it reads digits at fixed offsets.
int WICcIPnumBase::commitEdit() {
  uint32_t address = 0;
  for (int k = 0; k < 4; ++k) {
    const char* d = edit_ + 4 * k;
    const uint32_t part = 100u * static_cast<uint32_t>(d[0] - '0') +
                          10u * static_cast<uint32_t>(d[1] - '0') +
                          static_cast<uint32_t>(d[2] - '0');
    if (part >= 256) {
      cursor_ = 4 * k;
      return k + 1;
    }
    address = address << 8 | part;
  }
  value_ = address;
  state_ = kFocused;
  format(value_, false);
  // Called last, so that a receiver reading the control back gets the new address, the plain text
  // and the focused state.
  valueChanged(value_);
  return 0;
}

void WICcIPnumBase::cancel() {
  value_ = saved_;
  state_ = kFocused;
  format(value_, false);
}

bool WICcIPnumBase::setFocus(bool on) {
  if (on) {
    if (state_ == kIdle) {
      state_ = kFocused;
      notify(kWicChanged, this);
    }
    return true;
  }
  if (state_ == kIdle) return true;
  // Needed although typing leaves value_ alone: the clear key and zeroing quick entry set it to 0
  // before any commit.
  if (state_ == kEditing) value_ = saved_;
  format(value_, false);
  state_ = kIdle;
  notify(kWicChanged, this);
  return true;
}

void WICcIPnumBase::onKey(WICkeyMsg& message, bool toAgent) {
  if (toAgent) {
    sendToAgent(message);
    return;
  }
  if (message.handled || state_ == kIdle || keyTranslator == nullptr) return;
  const int code = keyTranslator->translate(message);
  bool changed = false;
  bool handled = false;
  if (code == kPress) {
    if (state_ == kEditing) {
      // A refused commit counts as a change too, since the cursor may have moved to the bad octet.
      commitEdit();
    } else {
      startEditing();
    }
    handled = changed = true;
  } else if (code >= kDigit0 && code <= kDigit9 && state_ != kEditing) {
    // Left unhandled, so the digit remains available to other receivers of the message.
    if (quick_ == kQuickOff) return;
    // The key only opens the entry: its digit is not typed. The address from before
    // stays the one a cancel returns to.
    const uint32_t before = value_;
    if (quick_ == kQuickZero) value_ = 0;
    cursor_ = 0;
    format(value_, true);
    state_ = kEditing;
    saved_ = before;
    handled = changed = true;
  } else if (state_ == kEditing) {
    handled = editKey(code, changed);
  }
  if (!handled) return;
  message.handled = true;
  if (changed) notify(kWicChanged, this);
}

// The result tells whether the key was consumed, changed whether to report: left at position 0 is
// consumed without a report.
bool WICcIPnumBase::editKey(int code, bool& changed) {
  switch (code) {
    case kCommit:
      commitEdit();
      changed = true;
      return true;
    case kCancel:
      cancel();
      changed = true;
      return true;
    case kLeft:
      if (cursor_ > 0) {
        --cursor_;
        // From 4, the first step lands on the dot at 3 and the second on the digit at 2.
        if (edit_[cursor_] == '.') --cursor_;
        changed = true;
      }
      return true;
    case kRight:
      if (cursor_ < editLength_) {
        // At the last digit, 14, the next character is the terminator, so the cursor moves by one
        // to 15, the end position.
        const bool dotNext = edit_[cursor_ + 1] == '.';
        cursor_ += dotNext ? 2 : 1;
        changed = true;
      }
      return true;
    case kStart:
      changed = cursor_ != 0;
      cursor_ = 0;
      return true;
    case kEnd:
      changed = cursor_ != editLength_;
      cursor_ = editLength_;
      return true;
    case kClear:
      if (value_ == 0) return false;
      value_ = 0;
      format(0, true);
      changed = true;
      return true;
    default:
      if (code >= kDigit0 && code <= kDigit9) return digitKey(code - kDigit0, changed);
      return false;
  }
}

bool WICcIPnumBase::digitKey(int digit, bool& changed) {
  // Behind the last digit there is nothing to overwrite, and writing would destroy the terminator.
  if (cursor_ >= editLength_) return false;
  // The hundreds of an octet are 0, 1 or 2.
  if (cursor_ % 4 == 0 && digit >= 3) return true;
  edit_[cursor_] = static_cast<char>('0' + digit);
  ++cursor_;
  // Values such as 299 can be typed here; commitEdit is what rejects them.
  if (edit_[cursor_] == '.') ++cursor_;
  changed = true;
  return true;
}

void WICcIPnumber2::setFont(const GRCfont& other, int32_t spacing) {
  font_.assign(&other);
  if (spacing > 0) {
    spacing_ = spacing;
  } else {
    // A height of 20 gives 3; a height of 5 would give 0 and is raised to 1.
    spacing_ = font_.height() / 6 < 1 ? 1 : font_.height() / 6;
  }
}

void WICcIPnumber2::setTextColors(uint32_t idle, uint32_t focused, uint32_t editing) {
  textColors_[0] = idle;
  textColors_[1] = focused;
  textColors_[2] = editing;
}

void WICcIPnumber2::setFrameShades(int32_t idle, int32_t focused, int32_t editing) {
  frameShades_[0] = idle;
  frameShades_[1] = focused;
  frameShades_[2] = editing;
}

void WICcIPnumber2::draw(GRCdisplay& display, const GRCpoint& origin) {
  const int32_t s = state();
  palette_.drawFrame(display, origin, size(), frameShades_[s]);
  if (!font_.isValid()) return;
  const bool editing = s == kEditing;
  const GRCpoint boxPos = origin + GRCpoint(5, 0);
  GRCtext text;
  text.setFont(&font_, 0);
  text.setColors(textColors_[s], kGrcNoColour, 0);
  text.setLetterSpacing(static_cast<uint16_t>(spacing_));
  text.setText(editText());
  // Left-aligned while editing, because the cursor bar is measured from the left edge of this box.
  text.place(boxPos, {width - 10, height}, editing ? 0 : 1, 1);
  display.draw(text);
  if (!editing) return;
  const int32_t blank = font_.charWidth(' ');
  // The bar advances by a blank's width plus spacing, so it matches the text only if digits and
  // dots are as wide as a blank. Widths of 8 and 2 put cursor 4 at 40 pixels.
  GRCboxF bar(boxPos + GRCpoint((blank + spacing_) * cursor(), (height + font_.height()) / 2 + 1),
              {blank, 2}, textColors_[kEditing]);
  display.draw(bar);
}
