// An abstract lean text variable: the text lives elsewhere and is reached through get
// (a NUL-terminated text, null for none) and set (the received text, NUL-terminated,
// valid only during the call).
#pragma once

#include <cstring>

#include "QNFTlib/sysvar/lean/QNTsvarBase.h"
#include "QNFTlib/sysvar/lean/QNTsvarText.h"

namespace lean::tmpl {

template <class Str>
class QNTsvarfString : public QNTsvarBase<Str> {
 public:
  using QNTsvarBase<Str>::QNTsvarBase;

  virtual const char* get() const = 0;
  virtual void set(const char* text) = 0;

  [[nodiscard]] bool decode(QNTudpcommMsg& message) override {
    if (!this->takeType(message, kTypeString)) return false;
    const int n = textLengthAt(message);
    if (n < 0) {
      message.skip(message.remaining());  // an unterminated text ends the message
      return true;
    }
    const char* text = reinterpret_cast<const char*>(message.getBlockPtr(0));
    message.skip(n + 1);
    set(text);
    return true;
  }
  void encode(QNTudpcommMsg& message) const override {
    this->putHeader(message, kTypeString);
    const char* text = get();
    writeText(message, text, text == nullptr ? 0 : static_cast<int>(std::strlen(text)));
  }
};

}  // namespace lean::tmpl
