// A lean text variable that holds its own string and an updated flag. A local set
// shares the given string's buffer and marks the record changed, also for an equal
// text; a decoded text sets only the updated flag, and only when it differs.
#pragma once

#include "QNFTlib/sysvar/lean/QNTsvarBase.h"
#include "QNFTlib/sysvar/lean/QNTsvarText.h"

namespace lean::tmpl {

template <class Str>
class QNTsvarString : public QNTsvarBase<Str> {
 public:
  using QNTsvarBase<Str>::QNTsvarBase;

  bool decode(QNTudpcommMsg& message) override {
    if (!this->takeType(message, kTypeString)) return false;
    Str received;
    if (!readText(message, received)) {
      message.skip(message.remaining());  // an unterminated text ends the message
      return true;
    }
    if (!sameText(received, value_)) {
      value_ = received;
      updated_ = true;
    }
    return true;
  }
  void encode(QNTudpcommMsg& message) const override {
    this->putHeader(message, kTypeString);
    writeText(message, value_);
  }

  void set(const Str& value) {
    value_ = value;
    this->markChanged();
  }
  const Str& get() const { return value_; }
  bool updated(bool clear) {
    const bool was = updated_;
    if (clear) updated_ = false;
    return was;
  }

 private:
  Str value_;
  bool updated_ = false;
};

}  // namespace lean::tmpl
