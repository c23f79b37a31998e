// Text entries bound to a system variable. WICcTextbox2sv holds a text variable: its
// text is the value. WICcTextbox2svS and WICcTextbox2svU hold a signed or unsigned
// number shown as decimal text; with an empty value allowed, an empty text stands for
// that number. A text set by the program (also a value from the core) marks nothing; a
// text the user commits marks the variable changed. The text variant still tells its
// agent; the number variants do not.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/QNTsvarfSlong.h"
#include "QNFTlib/sysvar/QNTsvarfString.h"
#include "QNFTlib/sysvar/QNTsvarfUlong.h"
#include "widgets/WICcTextbox.h"

class WICcTextbox2sv : public WICcTextbox2, public QNTsvarfString {
 public:
  using WICcTextbox2::setText;
  using WICctrlBase::id;
  // The control's value agent; the variable's is set through its own class.
  using WICcTextbox2::setAgent;

  WICcTextbox2sv() : QNTsvarfString(-1, nullptr) {}
  ~WICcTextbox2sv() override = default;

  int set(const QNTastr& value) override;
  QNTastr get() const override;

 protected:
  void valueEntered(const QNTastrc& text, int setByProgram) override;
};

template <class Variable>
class WICcTextbox2svNumber : public WICcTextbox2, public Variable {
 public:
  using Value = typename Variable::Value;
  using WICcTextbox2::setText;
  using WICctrlBase::id;
  // The control's value agent; the variable's is set through its own class.
  using WICcTextbox2::setAgent;

  WICcTextbox2svNumber() : Variable(-1, nullptr) {}
  ~WICcTextbox2svNumber() override = default;

  // The empty value shows as an empty text, any other value as its decimal text.
  int set(Value v) override {
    if (emptyAllowed_ && v == emptyValue_) {
      setText("");
    } else {
      setText(QNTastr::fromInt64(static_cast<int64_t>(v)));
    }
    return 0;
  }
  // The text as a number (with the sign and radix prefixes QNTastrc::toInt64 knows); 0
  // for a text that is no number, the empty value for an empty text when allowed.
  Value get() const override {
    if (text().length() == 0 && emptyAllowed_) return emptyValue_;
    int64_t number = 0;
    if (text().toInt64(&number, 10) != 0) return 0;
    return static_cast<Value>(static_cast<uint32_t>(number));
  }

  // Sets the text and marks the variable when the text differs from the shown one.
  void setTextAndStore(const QNTastrc& value) {
    if (text().equals(value)) return;
    setText(value);
    this->markChanged();
  }
  void setEmptyValue(bool allowed, Value value) {
    emptyAllowed_ = allowed;
    emptyValue_ = value;
  }
  bool emptyAllowed() const { return emptyAllowed_; }
  Value emptyValue() const { return emptyValue_; }

 protected:
  void valueEntered(const QNTastrc& /*text*/, int setByProgram) override {
    if (setByProgram == 0) this->markChanged();
  }

 private:
  bool emptyAllowed_ = false;
  Value emptyValue_ = 0;
};

class WICcTextbox2svS : public WICcTextbox2svNumber<QNTsvarfSlong> {};
class WICcTextbox2svU : public WICcTextbox2svNumber<QNTsvarfUlong> {};
