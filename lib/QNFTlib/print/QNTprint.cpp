#include "QNFTlib/print/QNTprint.h"

#include <algorithm>
#include <cstring>

#include "QNFTlib/print/NullDeviceOut.h"
#include "QNFTlib/print/QNFint64ToDec.h"
#include "QNFTlib/print/QNTmodifier.h"
#include "QNFTlib/print/QNTmodifierUserData.h"
#include "QNFTlib/print/QNTout.h"
#include "QNFTlib/print/QNTtextarray.h"

namespace {

// Padding leaves in blocks of this many characters, so that devices with a block write
// take it in few calls.
constexpr int kPadBlock = 40;

int16_t toInt16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The number of significant bits, at least 1.
int bitCount(uint64_t v) { return v == 0 ? 1 : 64 - __builtin_clzll(v); }

}  // namespace

QNTprint::QNTprint() : QNTprint(nullptr) {}

QNTprint::~QNTprint() { clearUserData(); }

QNTout* QNTprint::nullOut() { return &QNFnullDevice(); }

void QNTprint::lock() { out_->lock(); }
void QNTprint::unlock() { out_->unlock(); }
int QNTprint::flush(bool sync) { return out_->flush(sync); }
QNTprint& QNTprint::setLevel(int) { return *this; }

void QNTprint::setOutput(QNTout* out) { out_ = out != nullptr ? out : nullOut(); }

QNTprint& QNTprint::setWidth(int width) {
  format_.width = toInt16(width);
  return *this;
}

QNTprint& QNTprint::setPrecision(int precision) {
  format_.precision = toInt16(precision);
  return *this;
}

QNTprint& QNTprint::setFill(char fill) {
  format_.fill = fill;
  return *this;
}

QNTprint& QNTprint::upper() {
  format_.upper = true;
  return *this;
}

QNTprint& QNTprint::setSign(char sign) {
  format_.sign = sign;
  return *this;
}

QNTprint& QNTprint::setFlags(uint32_t flags) {
  format_.flags = flags;
  return *this;
}

uint32_t QNTprint::changeFlags(uint32_t bits, uint32_t mask) {
  format_.flags = (format_.flags & ~mask) | bits;
  return format_.flags;
}

void QNTprint::setSticky(bool on) {
  format_.sticky = on;
  if (!on) resetFormatAll();
}

void QNTprint::resetFormat() { endItem(); }

void QNTprint::resetFormatAll() {
  format_.reset();
  for (QNTmodifierUserData* d = userData_; d != nullptr; d = d->next) d->reset();
}

void QNTprint::assignFormat(const QNTprintFormat& f) {
  format_ = f;
  endItem();
}

int QNTprint::clampPrecision(int max) {
  const int old = format_.precision;
  if (old < 0) format_.precision = 0;
  if (old > max) format_.precision = toInt16(max);
  return old;
}

void QNTprint::putRepeated(int n, char c) {
  if (n < 1) return;
  char block[kPadBlock];
  std::memset(block, c, static_cast<size_t>(std::min(n, kPadBlock)));
  while (n > 0) {
    const int k = std::min(n, kPadBlock);
    out_->write(block, k);
    n -= k;
  }
}

void QNTprint::padTo(int len, const QNTprintFormat& f) {
  putRepeated((f.width < 0 ? -f.width : f.width) - len, f.fill);
}

void QNTprint::putBinary(uint64_t value, int digits) {
  for (int bit = digits - 1; bit >= 0; --bit) out_->putc(((value >> bit) & 1) != 0 ? '1' : '0');
}

void QNTprint::printInt(uint64_t value, int sizeBytes, bool isSigned) {
  const int radix = format_.radix;
  char signChar = 0;
  const char* text = nullptr;
  int d = 0;
  if (radix == 0 || radix == 10) {
    bool negative = false;
    text = QNFint64ToDec(value, digits_, isSigned ? 0 : sizeBytes, &negative, &d);
    signChar = negative ? '-' : format_.sign;
  } else {
    if (sizeBytes >= 1 && sizeBytes <= 7) value &= (uint64_t{1} << (8 * sizeBytes)) - 1;
    if (radix == 2) {
      d = bitCount(value);
    } else {
      text = QNFuint64ToPow2(value, digits_, radix == 8 ? 3 : 4, format_.upper, &d);
    }
  }
  const int width = format_.width;
  const int precision = format_.precision;
  if (text != nullptr && signChar == 0 && width == 0 && precision <= d) {
    out_->puts(text);  // the common case: the digits alone
    endItem();
    return;
  }
  const int s = signChar != 0 ? 1 : 0;
  const int body = std::max(d + s, precision);
  if (width > 0) putRepeated(width - body, format_.fill);
  if (s != 0) out_->putc(signChar);
  putRepeated(precision - d - s, '0');
  if (text != nullptr) {
    out_->puts(text);
  } else {
    putBinary(value, d);
  }
  if (width < 0) putRepeated(-width - body, format_.fill);
  endItem();
}

void QNTprint::printNumberText(const char* text) {
  if (text == nullptr) return;
  if (format_.sign == 0 && *text == '+') ++text;
  const int len = static_cast<int>(std::strlen(text));
  const int body = std::max(len, static_cast<int>(format_.precision));
  for (int i = format_.width - body; i > 0; --i) out_->putc(format_.fill);
  if (format_.precision != len) {
    if (*text == '-' || *text == '+') out_->putc(*text++);
    for (int i = format_.precision - len; i > 0; --i) out_->putc('0');
  }
  out_->puts(text);
  for (int i = -format_.width - body; i > 0; --i) out_->putc(format_.fill);
}

void QNTprint::printText(const char* text, int length) {
  const int width = format_.width;
  if (width > 0) putRepeated(width - length, format_.fill);
  out_->puts(text);
  if (width < 0) putRepeated(-width - length, format_.fill);
}

void QNTprint::printPadded(char c) {
  const int width = format_.width;
  if (width > 0) putRepeated(width - 1, format_.fill);
  out_->putc(c);
  if (width < 0) putRepeated(-width - 1, format_.fill);
  endItem();
}

QNTprint& QNTprint::operator<<(char c) {
  printPadded(c);
  return *this;
}

QNTprint& QNTprint::operator<<(bool b) {
  printPadded(b ? '1' : '0');
  return *this;
}

QNTprint& QNTprint::operator<<(const char* text) {
  if (text == nullptr) text = "(null)";
  if (format_.width == 0) {
    if (*text == 0) return *this;
    out_->puts(text);
  } else {
    printText(text, static_cast<int>(std::strlen(text)));
  }
  endItem();
  return *this;
}

QNTprint& QNTprint::operator<<(const QNTtextarray& t) { return *this << t.text(); }

QNTprint& QNTprint::operator<<(const void* p) {
  format_.radix = 16;
  printInt(reinterpret_cast<uintptr_t>(p), sizeof p, false);
  return *this;
}

QNTprint& QNTprint::operator<<(const QNTmodifier& m) {
  m.apply(*this);
  return *this;
}

QNTmodifierUserData* QNTprint::findUserData(const void* id) const {
  for (QNTmodifierUserData* d = userData_; d != nullptr; d = d->next) {
    if (d->id == id) return d;
  }
  return nullptr;
}

void QNTprint::attachUserData(QNTmodifierUserData* d, const void* id) {
  d->word = 0;
  d->next = userData_;
  d->id = id;
  userData_ = d;
}

void QNTprint::endUserFormat(QNTmodifierUserData* d) {
  if (d != nullptr && !format_.sticky) d->reset();
}

void QNTprint::clearUserData() {
  while (userData_ != nullptr) {
    QNTmodifierUserData* d = userData_;
    userData_ = d->next;
    d->destroy();
  }
}
