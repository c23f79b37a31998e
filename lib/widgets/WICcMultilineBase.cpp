/*
 * Turns translated key codes into moves of a selection and of the page around it. onKey picks the
 * case from mode and state, changes the state first and hands a target line to finishKey, which
 * tells the agent before it moves; in view mode viewMove shifts the page without the agent.
 * scrollTo sets selection_ and top_ together, and its movedByCallback_ mark lets finishKey see
 * that the agent has already moved the list. saved_ holds the line that a cancel or a loss of
 * focus during editing goes back to.
 */
#include "widgets/WICcMultilineBase.h"

#include <algorithm>

#include "widgets/WICkeyxlt.h"

void WICcMultilineBase::resetChoice() {
  selection_ = 0;
  top_ = 0;
  leaveEditing();
}

void WICcMultilineBase::setCount(int32_t n) {
  count_ = std::max(n, 0);
  resetChoice();
  updateIndicator();
}

void WICcMultilineBase::setVisibleLines(int32_t n, int32_t step) {
  // visible_ must be set first because the step is cut against it: a page of 3 with step 5 gives
  // min(5, 2) = 2.
  visible_ = std::max(n, 0);
  // At least one line, so that leaving the page downwards never hides the selection.
  step_ = step < 2 ? 1 : std::max(1, std::min(step, visible_ - 1));
  resetChoice();
  updateIndicator();
}

void WICcMultilineBase::setSelectMode(int32_t mode) {
  mode_ = std::clamp(mode, int32_t{kEditMode}, int32_t{kDirectMode});
  resetChoice();
}

void WICcMultilineBase::setEnabled(bool on) {
  enabled_ = on;
  if (state_ == kEditing) {
    state_ = kFocused;
    notify(kWicChanged, this);
  }
}

void WICcMultilineBase::setSelection(int32_t n) {
  if (n < 0 || n >= count_) return;
  leaveEditing();
  scrollTo(n);
  notify(kWicChanged, this);
}

void WICcMultilineBase::setEditing(bool on) {
  if (mode_ != kEditMode || state_ == kIdle) return;
  if (on && state_ == kFocused) {
    state_ = kEditing;
    notify(kWicChanged, this);
  } else if (!on && state_ == kEditing) {
    state_ = kFocused;
    saved_ = selection_;
    notify(kWicChanged, this);
  }
}

// A line already on the page leaves top_ alone; n itself is not checked. With 5 lines shown, step
// 3, 20 lines and top_ 0, n = 5 gives top_ 3, while n = 12 is too far for one step and gives 12 -
// 3 + 1 = 10. Upwards from top_ 10, n = 9 gives 7 and n = 2 gives 2.
void WICcMultilineBase::scrollTo(int32_t n) {
  if (n < top_) {
    const int32_t t = top_ - step_;
    top_ = t < 0 ? 0 : std::min(t, n);
  } else if (n >= top_ + visible_) {
    top_ += step_;
    if (top_ + visible_ > count_) {
      top_ = count_ - visible_;
    } else if (n >= top_ + step_) {
      top_ = n - step_ + 1;
    }
    if (top_ < 0) top_ = 0;
  }
  selection_ = n;
  updateIndicator();
  movedByCallback_ = true;
}

void WICcMultilineBase::updateIndicator() {
  if (indicator == nullptr) return;
  indicator->set(selection_, visible_, count_);
}

void WICcMultilineBase::selectionChanged(int32_t newLine, int direction) {
  if (agent != nullptr) agent->valueChanged(this, tag, saved_, newLine, direction);
}

bool WICcMultilineBase::setFocus(bool on) {
  if (!on) {
    if (state_ == kIdle) return true;
    if (state_ == kEditing && selection_ != saved_) {
      selectionChanged(saved_, kWicCommitted);
      scrollTo(saved_);
    }
    state_ = kIdle;
    notify(kWicChanged, this);
    return true;
  }
  if (!enabled_) return false;
  if (state_ == kIdle) {
    state_ = kFocused;
    notify(kWicChanged, this);
  }
  return true;
}

// Needs count_ above 0, which onKey checks, or last would be -1. Page moves overlap by one line:
// with 5 shown, selection 3 of 20 goes to 3 + 5 - 1 = 7. The jumps to last and first ignore wrap_.
bool WICcMultilineBase::moveTarget(int code, int32_t& target) const {
  const int32_t last = count_ - 1;
  switch (code) {
    case kNext:
      if (selection_ < last) {
        target = selection_ + 1;
        return true;
      }
      target = 0;
      return wrap_;
    case kPrevious:
      if (selection_ > 0) {
        target = selection_ - 1;
        return true;
      }
      target = last;
      return wrap_;
    case kLast: target = last; return selection_ != last;
    case kFirst: target = 0; return selection_ != 0;
    case kPageDown:
      if (selection_ < last) {
        target = std::min(selection_ + visible_ - 1, last);
        return true;
      }
      target = 0;
      return wrap_;
    default:  // kPageUp
      if (selection_ > 0) {
        target = std::max(selection_ - visible_ + 1, 0);
        return true;
      }
      target = last;
      return wrap_;
  }
}

// The key counts as handled even when nothing can move. A page down keeps the old bottom line in
// sight: with 5 shown of 12, top_ goes from 0 to 4, and the next target 8 is cut to 7.
void WICcMultilineBase::viewMove(WICkeyMsg& message, int code) {
  message.handled = true;
  const bool atEnd = top_ + visible_ >= count_;
  switch (code) {
    case kNext:
      if (atEnd) return;
      ++selection_;
      ++top_;
      break;
    case kPrevious:
      if (top_ == 0) return;
      --selection_;
      --top_;
      break;
    case kPageDown: {
      if (atEnd) return;
      int32_t t = top_ + visible_ - 1;
      if (t + visible_ > count_) t = count_ - visible_;
      top_ = selection_ = t;
      break;
    }
    case kPageUp:
      if (top_ == 0) return;
      top_ = selection_ = std::max(top_ - visible_ + 1, 0);
      break;
    default:  // last and first move nothing here
      return;
  }
  updateIndicator();
  notify(kWicChanged, this);
}

// The caller must have set state_ already, because the direction is read from it: a press that
// closed editing reports committed, one that opened it tentative.
void WICcMultilineBase::finishKey(WICkeyMsg& message, int code, int32_t target) {
  message.handled = true;
  // Cleared right before the report, since scrollTo also sets it outside callbacks. An agent that
  // calls setSelection sets it again, and its choice is then not overwritten by target.
  movedByCallback_ = false;
  int direction = code == kCancel ? kWicCancelled : kWicCommitted;
  if (state_ == kEditing || mode_ == kDirectMode) direction = kWicTentative;
  selectionChanged(target, direction);
  if (selection_ != target && !movedByCallback_) scrollTo(target);
  notify(kWicChanged, this);
}

void WICcMultilineBase::onKey(WICkeyMsg& message, bool toAgent) {
  if (toAgent) {
    sendToAgent(message);
    return;
  }
  if (message.handled || state_ == kIdle || count_ <= 0 || keyTranslator == nullptr) return;
  const int code = keyTranslator->translate(message);
  const int32_t old = selection_;
  switch (code) {
    case kPress:
      if (mode_ == kViewMode || !enabled_) return;
      if (mode_ == kDirectMode) {
        // Direct mode reports the current line as committed here; finishKey then adds a tentative
        // report of it.
        setSelection(selection_);
        selectionChanged(selection_, kWicCommitted);
      } else {
        // Swaps the two states: 2 + 1 - 1 = 2 opens, 2 + 1 - 2 = 1 closes. saved_ is taken on
        // opening, so the closing report still carries the earlier line.
        state_ = kEditing + kFocused - state_;
        if (state_ == kEditing) saved_ = selection_;
      }
      finishKey(message, code, old);
      return;
    case kAccept:
      if (mode_ == kViewMode) return;
      if (mode_ == kDirectMode) {
        setSelection(selection_);
        selectionChanged(selection_, kWicCommitted);
      } else {
        state_ = kFocused;
      }
      finishKey(message, code, old);
      return;
    case kCancel:
      if (mode_ == kViewMode || state_ != kEditing) return;
      state_ = kFocused;
      finishKey(message, code, saved_);
      return;
    case kNext:
    case kPrevious:
    case kLast:
    case kFirst:
    case kPageDown:
    case kPageUp: {
      if (mode_ == kViewMode) {
        viewMove(message, code);
        return;
      }
      // A list that is focused but not editing leaves the key unhandled, whereas a key at the end
      // of an open list is consumed below.
      if (mode_ == kEditMode && state_ != kEditing) return;
      int32_t target = old;
      if (!moveTarget(code, target)) {
        message.handled = true;
        return;
      }
      finishKey(message, code, target);
      return;
    }
    default: return;
  }
}
