// The core of every control that offers a choice among numbered lines: text lists and
// selectors, grids, sliders and picture lists. It keeps the selection, the first line
// shown, the edit state and the select mode, interprets the translated keys, feeds a
// scroll indicator and reports every tentative, committed or cancelled choice to its
// value agent. It owns no items and draws nothing: the subclasses paint the lines.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "widgets/WICctrlBase.h"

class WICcMultilineBase : public WICctrlBase {
 public:
  // Display states.
  enum State : int32_t { kIdle = 0, kFocused = 1, kEditing = 2 };
  // Select modes: edit (press opens and commits, escape cancels), view (the knob only
  // scrolls, nothing is reported), direct (the knob moves the selection at once).
  enum Mode : int32_t { kEditMode = 0, kViewMode = 1, kDirectMode = 2 };
  // Logical codes of the list translators.
  enum Code : int {
    kPress = 0,
    kAccept = 1,
    kCancel = 2,
    kNext = 3,
    kPrevious = 4,
    kLast = 5,
    kFirst = 6,
    kPageDown = 7,
    kPageUp = 8,
  };

  WICcMultilineBase() = default;
  ~WICcMultilineBase() override = default;

  void onKey(WICkeyMsg& message, bool toAgent) override;
  // Off while editing discards the tentative choice (the agent hears the saved line
  // committed). On: a disabled list refuses.
  bool setFocus(bool on) override;
  // Tells the agent, when one is set; the bound variants store the value as well.
  virtual void selectionChanged(int32_t newLine, int direction);

  // Each of the next three resets selection and top to 0 and leaves the editing state.
  // A negative n becomes 0; updates the indicator; no notification.
  void setCount(int32_t n);
  // The page; the scroll step is 1 for a step below 2, else step but at most the page
  // less one line; updates the indicator.
  void setVisibleLines(int32_t n, int32_t step);
  // Cut to 0..2; no notification.
  void setSelectMode(int32_t mode);
  void setWrap(bool on) { wrap_ = on; }
  // A list that was editing goes back to focused and reports code 0.
  void setEnabled(bool on);
  // A line inside 0..count-1: leaves editing, shows it, reports code 0; else nothing.
  // The agent is not told.
  void setSelection(int32_t n);
  // Edit mode only, and only while focused or editing; each change reports code 0.
  // Off keeps the current line as the one a cancel returns to.
  void setEditing(bool on);
  // Makes n the selection and moves the page so that it is shown.
  void scrollTo(int32_t n);
  void updateIndicator();

  int32_t state() const { return state_; }
  int32_t count() const { return count_; }
  int32_t visibleLines() const { return visible_; }
  int32_t selection() const { return selection_; }
  int32_t top() const { return top_; }
  int32_t savedSelection() const { return saved_; }
  int32_t selectMode() const { return mode_; }
  bool wrap() const { return wrap_; }
  int32_t scrollStep() const { return step_; }
  bool enabled() const { return enabled_; }
  bool isEditing() const { return state_ == kEditing; }

  // Shown by the subclasses while the list has no lines.
  QNTastr emptyText;
  WICcPositionAgent* indicator = nullptr;
  WICintvalAgent* agent = nullptr;
  // Handed to the agent with every report.
  int32_t tag = 0;

 protected:
  // Editing becomes focused; nothing else changes.
  void leaveEditing() {
    if (state_ == kEditing) state_ = kFocused;
  }
  // Back to editing after a move made while editing (the saved line stays).
  void resumeEditing() {
    if (mode_ == kEditMode && state_ == kFocused) state_ = kEditing;
  }

 private:
  // The common end of a key that moved or reported: tells the agent, then moves to the
  // target unless the agent moved the list itself, and reports code 0.
  void finishKey(WICkeyMsg& message, int code, int32_t target);
  // The target of a movement code in the edit and direct modes; false when the list is
  // at its end (handled without change).
  bool moveTarget(int code, int32_t& target) const;
  void viewMove(WICkeyMsg& message, int code);
  void resetChoice();

  int32_t state_ = kIdle;
  int32_t count_ = 0;
  int32_t visible_ = 1;
  int32_t selection_ = 0;
  int32_t top_ = 0;
  int32_t saved_ = 0;
  int32_t mode_ = kEditMode;
  bool wrap_ = false;
  int32_t step_ = 1;
  bool movedByCallback_ = false;
  bool enabled_ = true;
};
