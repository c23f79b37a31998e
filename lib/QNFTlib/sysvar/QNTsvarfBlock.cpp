/*
 * Converts a block variable between its bytes, its hex text and its wire item. Input from text and
 * wire is checked against size_ first and then ends in setValue, which calls the agent around set;
 * output reads through get.
 */
#include "QNFTlib/sysvar/QNTsvarfBlock.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// 0..15 for 0-9 and A-F, -1 for anything else (lower case included).
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

QNTsvarfBlock::QNTsvarfBlock(int32_t size, QNTsvarManager* manager, int32_t id, const char* name)
    : QNTsvarBase(kTypeBlock, manager, id, name), size_(size < 0 ? 0 : size) {}

QNTastr QNTsvarfBlock::getText() const {
  QNTastr text;
  const uint8_t* bytes = get();
  for (int i = 0; i < size_; ++i) {
    // High digit first: the byte 58 becomes 3A.
    text.appendChar(kHexDigits[bytes[i] >> 4]);
    text.appendChar(kHexDigits[bytes[i] & 0x0F]);
  }
  return text;
}

int QNTsvarfBlock::setText(const QNTastrc& text) {
  if (text.length() != 2 * static_cast<int64_t>(size_)) return 0;
  // The buffer is created on first use and then reused. Digits are converted here first, so a bad
  // character halfway leaves the stored bytes untouched.
  if (!conversion_) conversion_ = std::make_unique<uint8_t[]>(static_cast<size_t>(size_));
  const char* digits = text.text();
  for (int i = 0; i < size_; ++i) {
    int high = hexValue(digits[2 * i]);
    int low = hexValue(digits[2 * i + 1]);
    if (high < 0 || low < 0) return 0;
    conversion_[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return setValue(conversion_.get()) == 0 ? 1 : 0;
}

int QNTsvarfBlock::decode(QNTudpcommMsg& message) {
  int code = 0;
  if (!takeType(message, code)) return code;
  int32_t count = 0;
  if (!message.getI32(count) || count != size_) return QNNsvarError::kBadLength;
  if (message.remaining() < size_) {
    // Moving to the end keeps the leftover bytes from being read as another item.
    message.skip(message.remaining());
    return QNNsvarError::kBadLength;
  }
  return setValue(message.getBlockPtr(size_));
}

void QNTsvarfBlock::encode(QNTudpcommMsg& message) const {
  putHeader(message);
  message.putI32(size_);
  message.putBlock(get(), size_);
}

int QNTsvarfBlock::setValue(const uint8_t* bytes) {
  if (agent_ != nullptr) agent_->onSvarSet(this, &bytes);
  int code = set(bytes);
  // Any nonzero code, kCorrected included, brings no second call.
  if (code == 0 && agent_ != nullptr) agent_->onSvarSet(this, nullptr);
  return code;
}

int QNTsvarfBlock::getByte(int index) const {
  if (index < 0 || index >= size_) return -1;
  return get()[index];
}
