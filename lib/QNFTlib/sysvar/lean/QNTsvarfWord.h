// An abstract 32-bit lean variable: the value lives elsewhere and is reached through
// get and set, which the process implements. Use it through QNTsvarfSlong and
// QNTsvarfUlong. A decoded value goes to set as it is; set decides whether anything
// changed (and calls markChanged when the change must be sent).
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/lean/QNTsvarBase.h"

namespace lean::tmpl {

template <class Str, class T, uint32_t Letter>
class QNTsvarfWord : public QNTsvarBase<Str> {
 public:
  using QNTsvarBase<Str>::QNTsvarBase;

  virtual T get() const = 0;
  virtual void set(T value) = 0;

  bool decode(QNTudpcommMsg& message) override {
    if (!this->takeType(message, Letter)) return false;
    uint32_t word = 0;
    if (message.getU32(word)) set(static_cast<T>(word));
    return true;
  }
  void encode(QNTudpcommMsg& message) const override {
    this->putHeader(message, Letter);
    message.putU32(static_cast<uint32_t>(get()));
  }
};

template <class Str>
class QNTsvarfSlong : public QNTsvarfWord<Str, int32_t, kTypeSigned> {
 public:
  using QNTsvarfWord<Str, int32_t, kTypeSigned>::QNTsvarfWord;
};

template <class Str>
class QNTsvarfUlong : public QNTsvarfWord<Str, uint32_t, kTypeUnsigned> {
 public:
  using QNTsvarfWord<Str, uint32_t, kTypeUnsigned>::QNTsvarfWord;
};

}  // namespace lean::tmpl
