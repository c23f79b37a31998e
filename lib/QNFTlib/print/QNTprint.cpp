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
  changeFormat().width = toInt16(width);
  return *this;
}

QNTprint& QNTprint::setPrecision(int precision) {
  changeFormat().precision = toInt16(precision);
  return *this;
}

QNTprint& QNTprint::setFill(char fill) {
  changeFormat().fill = fill;
  return *this;
}

QNTprint& QNTprint::upper() {
  changeFormat().upper = true;
  return *this;
}

QNTprint& QNTprint::setSign(char sign) {
  changeFormat().sign = sign;
  return *this;
}

QNTprint& QNTprint::setFlags(uint32_t flags) {
  changeFormat().flags = flags;
  return *this;
}

uint32_t QNTprint::changeFlags(uint32_t bits, uint32_t mask) {
  changeFormat().flags = (format_.flags & ~mask) | bits;
  return format_.flags;
}

void QNTprint::setSticky(bool on) {
  changeFormat().sticky = on;
  if (!on) resetFormatAll();
}

void QNTprint::resetFormat() { endItem(); }

void QNTprint::resetFormatAll() {
  format_.reset();
  formatSet_ = false;
  for (QNTmodifierUserData* d = userData_; d != nullptr; d = d->next) d->reset();
}

void QNTprint::assignFormat(const QNTprintFormat& f) {
  setFormat(f);
  endItem();
}

int QNTprint::clampPrecision(int max) {
  const int old = format_.precision;
  if (old < 0) changeFormat().precision = 0;
  if (old > max) changeFormat().precision = toInt16(max);
  return old;
}

void QNTprint::putRepeated(int n, char c) {
  if (n < 1) return;
  char block[kPadBlock];
  std::memset(block, c, static_cast<size_t>(std::min(n, kPadBlock)));
  while (n > 0) {
    const int k = std::min(n, kPadBlock);
    (void)out_->write(block, k);
    n -= k;
  }
}

void QNTprint::padTo(int len, const QNTprintFormat& f) {
  putRepeated((f.width < 0 ? -f.width : f.width) - len, f.fill);
}

namespace {

// How printInt's digits are written: decimal, or one digit for every 1, 3 or 4 bits.
enum DigitKind { kDecimal = 0, kBinary = 1, kOctal = 3, kHexLower = 4, kHexUpper = 5 };

[[gnu::always_inline]] inline void writeDigits(char* end, uint64_t value, int kind) {
  switch (kind) {
    case kDecimal: qndigits::writeDecimal(end, value); break;
    case kBinary: qndigits::writePow2<1>(end, value, false); break;
    case kOctal: qndigits::writePow2<3>(end, value, false); break;
    default: qndigits::writePow2<4>(end, value, kind == kHexUpper); break;
  }
}

// Decimal numbers are cut only when read unsigned (sizeBytes 0 reads as signed); a
// negative one becomes its magnitude (the most negative value stays 2^63) and true.
bool decimalMagnitude(uint64_t& value, int sizeBytes, bool isSigned) {
  const int cutBytes = isSigned ? 0 : sizeBytes;
  if (cutBytes >= 1 && cutBytes <= 7) {
    value &= (uint64_t{1} << (8 * cutBytes)) - 1;
  } else if (cutBytes == 0 && (value >> 63) != 0) {
    value = ~value + 1;
    return true;
  }
  return false;
}

}  // namespace

// The default format, the most common by far, and plain hexadecimal on their own, straight
// into the device's window: no call on the way, so the common case saves no registers.
// Everything else takes printIntOutsideWindow.
void QNTprint::printInt(uint64_t value, int sizeBytes, bool isSigned) {
  if (printPlainInt(value, sizeBytes, isSigned, [this](int n) { return out_->claimInWindow(n); }))
    return;
  printIntOutsideWindow(value, sizeBytes, isSigned);
}

// A device without a window, or without room in it: a plain number still goes whole into
// what the device's claim gives; everything else, and a device that gives nothing, takes
// printFormattedInt.
void QNTprint::printIntOutsideWindow(uint64_t value, int sizeBytes, bool isSigned) {
  if (printPlainInt(value, sizeBytes, isSigned, [this](int n) { return out_->claim(n); })) return;
  printFormattedInt(value, sizeBytes, isSigned);
}

// The '-' (decimal only) and the digits alone, into claim's bytes; false, with nothing
// written, when the format asks for more or claim gives nothing.
template <class Claim>
bool QNTprint::printPlainInt(uint64_t value, int sizeBytes, bool isSigned, Claim claim) {
  if (!formatSet_) {
    uint64_t magnitude = value;
    const int s = decimalMagnitude(magnitude, sizeBytes, isSigned) ? 1 : 0;
    const int d = qndigits::decimalCount(magnitude);
    if (char* p = claim(d + s)) {
      *p = '-';
      qndigits::writeDecimal(p + s + d, magnitude);
      return true;
    }
  } else if (format_.radix == 16 && format_.width == 0 && format_.precision == 0) {
    // Hexadecimal digits alone, the next most common: no sign, padding or zeros.
    uint64_t bits = value;
    if (sizeBytes >= 1 && sizeBytes <= 7) bits &= (uint64_t{1} << (8 * sizeBytes)) - 1;
    const int d = qndigits::pow2Count<4>(bits);
    // Read before the digits are written: the compiler cannot tell that they leave the
    // format alone.
    const bool upper = format_.upper;
    if (char* p = claim(d)) {
      qndigits::writePow2<4>(p + d, bits, upper);
      endItem();
      return true;
    }
  }
  return false;
}

void QNTprint::printFormattedInt(uint64_t value, int sizeBytes, bool isSigned) {
  const int radix = format_.radix;
  char signChar = 0;
  int kind = kDecimal;
  int d = 0;
  if (radix == 0 || radix == 10) {
    signChar = decimalMagnitude(value, sizeBytes, isSigned) ? '-' : format_.sign;
    d = qndigits::decimalCount(value);
  } else {
    if (sizeBytes >= 1 && sizeBytes <= 7) value &= (uint64_t{1} << (8 * sizeBytes)) - 1;
    if (radix == 2) {
      kind = kBinary;
      d = qndigits::bitCount(value);
    } else if (radix == 8) {
      kind = kOctal;
      d = qndigits::pow2Count<3>(value);
    } else {
      kind = format_.upper ? kHexUpper : kHexLower;
      d = qndigits::pow2Count<4>(value);
    }
  }
  const int width = format_.width;
  const int s = signChar != 0 ? 1 : 0;
  const int body = std::max(d + s, static_cast<int>(format_.precision));
  const int pad = std::max((width < 0 ? -width : width) - body, 0);
  if (char* p = out_->claim(body + pad)) {
    if (width > 0 && pad > 0) {
      std::memset(p, format_.fill, static_cast<size_t>(pad));
      p += pad;
    }
    *p = signChar;
    p += s;
    const int zeros = body - d - s;
    if (zeros > 0) std::memset(p, '0', static_cast<size_t>(zeros));
    p += zeros + d;
    writeDigits(p, value, kind);
    if (width < 0 && pad > 0) std::memset(p, format_.fill, static_cast<size_t>(pad));
  } else {
    putNumber(value, kind, signChar, d);
  }
  endItem();
}

// printInt through the device's operations, for a device without a buffer to claim (or
// without room enough): padding and zeros in blocks, the sign alone, the digits as one
// text, binary digits one by one.
void QNTprint::putNumber(uint64_t value, int kind, char signChar, int d) {
  const int width = format_.width;
  const int s = signChar != 0 ? 1 : 0;
  const int body = std::max(d + s, static_cast<int>(format_.precision));
  const int pad = std::max((width < 0 ? -width : width) - body, 0);
  if (width > 0) putRepeated(pad, format_.fill);
  if (s != 0) out_->putc(signChar);
  putRepeated(body - d - s, '0');
  if (kind == kBinary) {
    char bits[64];
    writeDigits(bits + d, value, kind);
    for (int i = 0; i < d; ++i) out_->putc(bits[i]);
  } else {
    char* end = digits_ + kQNdigitBufferSize - 1;
    *end = 0;
    writeDigits(end, value, kind);
    (void)out_->puts(end - d);
  }
  if (width < 0) putRepeated(pad, format_.fill);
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
  (void)out_->puts(text);
  for (int i = -format_.width - body; i > 0; --i) out_->putc(format_.fill);
}

void QNTprint::printText(const char* text, int length) {
  const int width = format_.width;
  const int pad = std::max((width < 0 ? -width : width) - length, 0);
  if (char* p = out_->claim(length + pad)) {
    if (width > 0) {
      std::memset(p, format_.fill, static_cast<size_t>(pad));
      p += pad;
    }
    std::memcpy(p, text, static_cast<size_t>(length));
    if (width < 0) std::memset(p + length, format_.fill, static_cast<size_t>(pad));
    return;
  }
  if (width > 0) putRepeated(width - length, format_.fill);
  (void)out_->puts(text);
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
    (void)out_->puts(text);
  } else {
    printText(text, static_cast<int>(std::strlen(text)));
  }
  endItem();
  return *this;
}

QNTprint& QNTprint::operator<<(const QNTtextarray& t) { return *this << t.text(); }

QNTprint& QNTprint::operator<<(const void* p) {
  changeFormat().radix = 16;
  printInt(reinterpret_cast<uintptr_t>(p), sizeof p, false);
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
