// An abstract lean block variable of a fixed size: the bytes live elsewhere and are
// reached through get (size bytes) and set (the received bytes inside the message,
// valid only during the call).
#pragma once

#include <cstdint>

#include "QNFTlib/sysvar/lean/QNTsvarBase.h"

namespace lean::tmpl {

template <class Str>
class QNTsvarfBlock : public QNTsvarBase<Str> {
 public:
  explicit QNTsvarfBlock(int size) : size_(size < 0 ? 0 : size) {}
  QNTsvarfBlock(int size, QNTsvarManager<Str>* manager, int32_t id)
      : QNTsvarBase<Str>(manager, id), size_(size < 0 ? 0 : size) {}

  virtual const uint8_t* get() const = 0;
  virtual void set(const uint8_t* bytes) = 0;

  [[nodiscard]] bool decode(QNTudpcommMsg& message) override {
    int32_t length = -1;
    if (!this->takeType(message, kTypeBlock) || !message.getI32(length) || length != size_ ||
        message.remaining() < size_)
      return false;
    const uint8_t* bytes = message.getBlockPtr(0);
    message.skip(size_);
    set(bytes);
    return true;
  }
  void encode(QNTudpcommMsg& message) const override {
    this->putHeader(message, kTypeBlock);
    message.putI32(size_).putBlock(get(), size_);
  }

  int size() const { return size_; }

 private:
  int32_t size_;
};

}  // namespace lean::tmpl
