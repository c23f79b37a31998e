// A lean block variable: a fixed number of bytes of its own (zeroed at construction).
// A decoded block is copied in whole, without a comparison and without an updated
// flag; setByte marks the record changed.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "QNFTlib/sysvar/lean/QNTsvarBase.h"

namespace lean::tmpl {

template <class Str>
class QNTsvarBlock : public QNTsvarBase<Str> {
 public:
  explicit QNTsvarBlock(int size) : size_(clampSize(size)), bytes_(new uint8_t[size_]()) {}
  // Registers first, then allocates.
  QNTsvarBlock(int size, QNTsvarManager<Str>* manager, int32_t id)
      : QNTsvarBase<Str>(manager, id), size_(clampSize(size)), bytes_(new uint8_t[size_]()) {}

  bool decode(QNTudpcommMsg& message) override {
    int32_t length = -1;
    if (!this->takeType(message, kTypeBlock) || !message.getI32(length) || length != size_ ||
        message.remaining() < size_)
      return false;
    if (size_ > 0)
      std::memcpy(bytes_.get(), message.getBlockPtr(size_), static_cast<size_t>(size_));
    return true;
  }
  void encode(QNTudpcommMsg& message) const override {
    this->putHeader(message, kTypeBlock);
    message.putI32(size_).putBlock(bytes_.get(), size_);
  }

  int getByte(int n) const { return n < 0 || n >= size_ ? 0 : bytes_[n]; }
  void setByte(int n, uint8_t value) {
    if (n < 0 || n >= size_) return;
    bytes_[n] = value;
    this->markChanged();
  }
  int size() const { return size_; }
  const uint8_t* data() const { return bytes_.get(); }

 private:
  static int clampSize(int size) { return size < 0 ? 0 : size; }

  int32_t size_;
  std::unique_ptr<uint8_t[]> bytes_;
};

}  // namespace lean::tmpl
