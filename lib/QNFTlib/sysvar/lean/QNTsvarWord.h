// A 32-bit lean variable that holds its own value (initially 0) and an updated flag.
// Use it through QNTsvarSlong and QNTsvarUlong.
//
// A local set marks the variable's record changed, also for an equal value; a decoded
// value sets only the updated flag, and only when it differs, so it is never sent back.
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/lean/QNTsvarBase.h"

namespace lean::tmpl {

template <class Str, class T, uint32_t Letter>
class QNTsvarWord : public QNTsvarBase<Str> {
 public:
  using QNTsvarBase<Str>::QNTsvarBase;

  bool decode(QNTudpcommMsg& message) override {
    if (!this->takeType(message, Letter)) return false;
    T received = value_;
    if (getValue(message, received) && received != value_) {
      value_ = received;
      updated_ = true;
    }
    return true;
  }
  void encode(QNTudpcommMsg& message) const override {
    this->putHeader(message, Letter);
    message.putU32(static_cast<uint32_t>(value_));
  }

  void set(T value) {
    value_ = value;
    this->markChanged();
  }
  T get() const { return value_; }
  bool updated(bool clear) {
    const bool was = updated_;
    if (clear) updated_ = false;
    return was;
  }

 private:
  static bool getValue(QNTudpcommMsg& message, int32_t& v) { return message.getI32(v); }
  static bool getValue(QNTudpcommMsg& message, uint32_t& v) { return message.getU32(v); }

  T value_ = 0;
  bool updated_ = false;
};

template <class Str>
class QNTsvarSlong : public QNTsvarWord<Str, int32_t, kTypeSigned> {
 public:
  using QNTsvarWord<Str, int32_t, kTypeSigned>::QNTsvarWord;
};

template <class Str>
class QNTsvarUlong : public QNTsvarWord<Str, uint32_t, kTypeUnsigned> {
 public:
  using QNTsvarWord<Str, uint32_t, kTypeUnsigned>::QNTsvarWord;
};

}  // namespace lean::tmpl
