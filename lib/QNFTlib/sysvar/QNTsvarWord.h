// A 32-bit system variable that stores its own value (initially 0, or the initial
// value given, which counts as no change) under the change rule. Use it through QNTsvarSlong and
// QNTsvarUlong.
#pragma once

#include <cstdint>

template <class F>
class QNTsvarWord : public F {
 public:
  using Value = typename F::Value;

  QNTsvarWord(int32_t id, const char* name, Value initial = 0) : F(id, name), value_(initial) {}

  int set(Value value) override {
    if (value == value_) return 0;
    value_ = value;
    this->noteChange();
    return 0;
  }
  Value get() const override { return value_; }

 private:
  Value value_;
};
