// IPv4 address entry. WICcIPnumBase keeps the address as a number (first octet in the top
// byte) and, while editing, as the fixed text "ddd.ddd.ddd.ddd" whose digits the keys
// overwrite in place; the cursor moves over the digits and skips the dots. A press checks
// the octets and commits, or puts the cursor on the first octet above 255. WICcIPnumber2
// paints it in a shaded frame with an underline cursor.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastrc.h"
#include "graphics/GRCfont.h"
#include "widgets/WICctrlBase.h"
#include "widgets/WICpalette.h"

// Told of every committed address.
class WICipValueAgent {
 public:
  virtual void valueChanged(WICctrlBase* control, const uint32_t* value, int setByProgram) = 0;

 protected:
  ~WICipValueAgent() = default;
};

class WICcIPnumBase : public WICctrlBase {
 public:
  enum State : int32_t { kIdle = 0, kFocused = 1, kEditing = 2 };
  // Quick entry: what a digit key does outside editing.
  enum Quick : int32_t { kQuickOff = 0, kQuickKeep = 1, kQuickZero = 2 };
  // The length of the padded form.
  static constexpr int32_t kEditLength = 15;

  WICcIPnumBase();
  ~WICcIPnumBase() override = default;

  void onKey(WICkeyMsg& message, bool toAgent) override;
  // Always true; losing it drops an edit in progress.
  bool setFocus(bool on) override;
  // Tells the agent.
  virtual void valueChanged(uint32_t newValue);

  // Value and saved value; an edit ends; the agent is not told.
  void setValue(uint32_t newValue);
  // A strict dotted quad, as setValue; false (nothing changed) for anything else.
  bool setValueText(const char* text);
  uint32_t value() const { return value_; }
  // The padded or the plain form of value into the edit text.
  void format(uint32_t address, bool padded);
  void startEditing();
  // 0 committed, or 1..4: the first octet above 255, with the cursor on it.
  int commitEdit();
  void setQuickEntry(int32_t mode) { quick_ = mode; }
  void setAgent(WICipValueAgent* ipAgent) { agent_ = ipAgent; }

  const char* editText() const { return edit_; }
  int32_t state() const { return state_; }
  int32_t cursor() const { return cursor_; }
  uint32_t savedValue() const { return saved_; }
  int32_t quickEntry() const { return quick_; }

 private:
  // The keys of the editing state; false leaves the message unhandled.
  bool editKey(int code, bool& changed);
  bool digitKey(int digit, bool& changed);
  void cancel();

  char edit_[16] = {};
  int32_t editLength_ = kEditLength;
  uint32_t value_ = 0;
  uint32_t saved_ = 0;
  int32_t quick_ = kQuickOff;
  int32_t state_ = kIdle;
  int32_t cursor_ = 0;
  WICipValueAgent* agent_ = nullptr;
};

class WICcIPnumber2 : public WICcIPnumBase {
 public:
  WICcIPnumber2() = default;
  ~WICcIPnumber2() override = default;

  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  // Copies the font's data; a spacing of 0 or less becomes the font height / 6, at least 1.
  void setFont(const GRCfont& other, int32_t spacing);
  void setTextColors(uint32_t idle, uint32_t focused, uint32_t editing);
  void setFrameShades(int32_t idle, int32_t focused, int32_t editing);
  void setPalette(const WICpalette& other) { palette_.assign(other); }
  int32_t letterSpacing() const { return spacing_; }

 private:
  int32_t spacing_ = 1;
  GRCfont font_;
  uint32_t textColors_[3] = {};
  int32_t frameShades_[3] = {};
  WICpalette palette_;
};
