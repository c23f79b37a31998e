// A 32-bit system variable that stores its own value (initially 0) under the change
// rule. Use it through QNTsvarSlong and QNTsvarUlong.
#pragma once

#include <cstdint>

template <class F>
class QNTsvarWord : public F {
 public:
  using Value = typename F::Value;

  QNTsvarWord(int32_t id, const char* name) : F(id, name) {}

  int set(Value value) override {
    if (value == value_) return 0;
    value_ = value;
    this->noteChange();
    return 0;
  }
  Value get() const override { return value_; }

 private:
  Value value_ = 0;
};
