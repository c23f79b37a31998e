// Selectors bound to a system variable: the selected item's value is the variable's
// value. A value from the core selects the item that carries it without marking
// anything; a commit by the user that changes the selection marks the variable changed,
// so that its manager queues it for the core. WICcMultiText1svS holds a signed variable
// and marks on a commit (+1); WICcMultiText1svU an unsigned one and marks on any report
// that is not tentative. An empty list answers the last value it was set to.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfSlong.h"
#include "QNFTlib/sysvar/QNTsvarfUlong.h"
#include "widgets/WICcMultiText1.h"

template <class Variable>
class WICcMultiText1sv : public WICcMultiText1, public Variable {
 public:
  using Value = typename Variable::Value;
  using WICcMultiText1::setText;
  using WICctrlBase::id;

  WICcMultiText1sv() : Variable(-1, nullptr) {}
  ~WICcMultiText1sv() override = default;

  // Selects the item that carries v (a value no item has leaves the selection); 0.
  int set(Value v) override {
    last_ = v;
    selectValue(static_cast<int32_t>(v));
    return 0;
  }
  Value get() const override { return count() > 0 ? static_cast<Value>(selectedValue()) : last_; }

  // Selects line n and stores n: set's answer, 0 when line n is already selected.
  int selectAndStore(int32_t n) {
    if (n == selection()) return 0;
    setSelection(n);
    return store(static_cast<Value>(n));
  }
  // Selects the item that carries v and stores v: 0 when it is selected already, -1
  // when no item carries it, else set's answer.
  int selectValueAndStore(int32_t v) {
    if (count() > 0 && selectedValue() == v) return 0;
    if (!carries(v)) return -1;
    return store(static_cast<Value>(v));
  }

 protected:
  // The agent hears the report first. An agent that moves the selection while it hears
  // it has taken the choice back (a refused combination): nothing is stored then.
  void selectionChanged(int32_t newLine, int direction) override {
    const int32_t before = selection();
    WICcMultiText1::selectionChanged(newLine, direction);
    if (selection() != before) return;
    if (!storesOn(direction) || newLine == savedSelection()) return;
    // The agent left the selection where it was: the value of the line selected now is
    // stored.
    const WICcMultiTxtBase::Rec* chosen = item(selection());
    if (chosen != nullptr) store(static_cast<Value>(chosen->value));
  }
  // Whether a report of that direction stores a changed selection.
  virtual bool storesOn(int direction) const = 0;

 private:
  // The change mark, then the variable's agent protocol around set.
  int store(Value v) {
    this->markChanged();
    return this->setValue(v);
  }
  bool carries(int32_t v) const {
    for (int32_t i = 0; i < itemCount(); ++i)
      if (item(i)->value == v) return true;
    return false;
  }

  Value last_ = 0;
};

class WICcMultiText1svS : public WICcMultiText1sv<QNTsvarfSlong> {
 protected:
  bool storesOn(int direction) const override { return direction == kWicCommitted; }
};

class WICcMultiText1svU : public WICcMultiText1sv<QNTsvarfUlong> {
 protected:
  bool storesOn(int direction) const override { return direction != kWicTentative; }
};
