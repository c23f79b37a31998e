// A 32-bit system variable that stores its own value and passes every new value
// through an optional validation function first: the hub's form of the settings it
// checks (ports). The stored value is what the validator returns; set reports
// kCorrected when that differs from the value asked for. Without a validator it is a
// plain stored variable. Use it through QNTpvarSlong and QNTpvarUlong.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "QNFTlib/sysvar/QNTsvarErrors.h"
#include "QNFTlib/sysvar/QNTsvarWord.h"

template <class F>
class QNTpvarWord : public QNTsvarWord<F> {
 public:
  using Value = typename F::Value;
  using Validator = std::function<Value(Value)>;

  using QNTsvarWord<F>::QNTsvarWord;

  // 0, or kCorrected when the validator changed the value; the change rule applies to
  // the value stored.
  int set(Value value) override {
    if (!validator_) return QNTsvarWord<F>::set(value);
    const Value checked = validator_(value);
    QNTsvarWord<F>::set(checked);
    return checked == value ? 0 : QNNsvarError::kCorrected;
  }

  void setValidator(Validator validator) { validator_ = std::move(validator); }
  bool hasValidator() const { return static_cast<bool>(validator_); }

 private:
  Validator validator_;
};
