// Text entry on the keypad. WICcTextboxBase is the editing engine: the text, the text
// from before editing (for cancel), the cursor, the edit state, the maximum length and
// the multi-tap table with its one-shot time-out, driven by the logical codes of the text
// entry translators (press, commit, cancel, cursor moves, deletes, keys and characters).
// WICcTextbox2 paints it in a shaded frame: centred when idle, scrolled around an
// underline cursor while editing, "*" for every character of a masked entry.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "graphics/GRCfont.h"
#include "widgets/WICctrlBase.h"
#include "widgets/WICpalette.h"
#include "widgets/WICtapTable.h"
#include "widgets/WICtimer.h"

class WICcTextboxBase : public WICctrlBase, public WICtimer {
 public:
  enum State : int32_t { kIdle = 0, kFocused = 1, kEditing = 2 };
  static constexpr int32_t kMinMaxLength = 4;

  WICcTextboxBase() = default;
  ~WICcTextboxBase() override = default;

  void onKey(WICkeyMsg& message, bool toAgent) override;
  // Always true. Losing it discards an edit.
  bool setFocus(bool on) override;
  // The multi-tap time-out: the pending character is accepted.
  virtual void tapTimeout();
  // Tells the agent; setByProgram 1 for setText, 0 for the user's commit.
  virtual void valueEntered(const QNTastrc& value, int setByProgram);

  // Text and saved text; an edit ends (focused); reported with setByProgram 1. Any length.
  void setText(const QNTastrc& value);
  const QNTastr& text() const { return text_; }
  // When editable: state editing, cursor at the end.
  void startEditing();
  // At least 4.
  void setMaxLength(int32_t n) { maxLength_ = n < kMinMaxLength ? kMinMaxLength : n; }
  void setTapTimeout(int32_t ms) { tapTimeout_ = ms; }
  void setHint(const QNTastrc& hint) { hint_ = hint; }
  void setEditable(bool on) { editable_ = on; }
  void setAgent(WICvalueAgent<QNTastrc>* valueAgent) { agent_ = valueAgent; }
  WICtapTable& tapTable() { return tapTable_; }

  int32_t state() const { return state_; }
  int32_t cursor() const { return cursor_; }
  int32_t maxLength() const { return maxLength_; }
  int32_t tapTimeoutMs() const { return tapTimeout_; }
  const QNTastr& hint() const { return hint_; }
  const QNTastr& savedText() const { return saved_; }
  bool editable() const { return editable_; }
  const WICtapTable& tapTable() const { return tapTable_; }

 protected:
  // The timer's expiry.
  void onTimer(uint64_t now) override;

 private:
  // The editing keys; true when the text, cursor or state changed.
  bool editKey(int code, WICkeyMsg& message);
  bool typeKey(int code);
  bool tapKey(int key);
  // Ends the pending character and the time-out.
  void endTap();

  QNTastr text_;
  QNTastr saved_;
  int32_t cursor_ = 0;
  int32_t state_ = kIdle;
  int32_t maxLength_ = 100;
  int32_t tapTimeout_ = 0;
  WICtapTable tapTable_;
  QNTastr hint_;
  bool editable_ = true;
  WICvalueAgent<QNTastrc>* agent_ = nullptr;
};

class WICcTextbox2 : public WICcTextboxBase {
 public:
  // The part of the text an editing window of n cells shows around the cursor.
  struct Window {
    int32_t start = 0;  // first character shown
    int32_t count = 0;  // characters shown
    bool leftMark = false;
    bool rightMark = false;
    int32_t column = 0;  // the cursor's cell, the left mark counted
  };
  static Window editWindow(int32_t cells, int32_t length, int32_t cursor);

  WICcTextbox2() = default;
  ~WICcTextbox2() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  // What draw writes: while editing the window's characters with its marks (and the
  // cursor's cell in column), else the fitted idle text.
  QNTastr shownText(int32_t* column) const;

  void setFont(const GRCfont& other) { font_.assign(&other); }
  void setTextColors(uint32_t idle, uint32_t focused, uint32_t editing);
  void setFrameShades(int32_t idle, int32_t focused, int32_t editing);
  void setPalette(const WICpalette& other) { palette_.assign(other); }
  void setLetterSpacing(int32_t pixels) { spacing_ = pixels; }
  // Not copied: the texts must outlive the box.
  void setPrefix(const char* text) { prefix_ = text; }
  void setSuffix(const char* text) { suffix_ = text; }
  void setMasked(bool on) { masked_ = on; }
  bool masked() const { return masked_; }

 private:
  int32_t cellWidth() const { return font_.charWidth(' ') + spacing_; }
  QNTastr editingText(int32_t* column) const;
  QNTastr idleText() const;
  // The text with "*" for every character, except a pending one while editing.
  QNTastr maskedText() const;

  GRCfont font_;
  uint32_t textColors_[3] = {};
  int32_t frameShades_[3] = {};
  WICpalette palette_;
  int32_t spacing_ = 1;
  const char* prefix_ = nullptr;
  const char* suffix_ = nullptr;
  bool masked_ = false;
};
