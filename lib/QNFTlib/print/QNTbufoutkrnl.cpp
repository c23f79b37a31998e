/*
 * Text collects between start_ and the inherited windowNext_, and their distance is the length.
 * Each write first asks roomForOne, which finds space, empties a full buffer through emit, or
 * refuses the byte. A claim made through the base class moves the same pointer, so length() and
 * later writes take it into account.
 */
#include "QNFTlib/print/QNTbufoutkrnl.h"

#include <algorithm>
#include <cstring>

#include "QNFTlib/print/QNTprintErrors.h"

QNTbufoutkrnl::QNTbufoutkrnl(char* buf, int size, QNTout* downstream, bool autoFlush)
    : downstream_(downstream), autoFlush_(autoFlush && downstream != nullptr) {
  setBuffer(buf, size);
}

QNTbufoutkrnl::QNTbufoutkrnl(QNTout* downstream, bool autoFlush)
    : downstream_(downstream), autoFlush_(autoFlush && downstream != nullptr) {}

void QNTbufoutkrnl::setBuffer(char* buf, int size) {
  if (buf == nullptr || size < 3) {
    start_ = windowNext_ = windowLast_ = nullptr;
    capacity_ = 0;
    return;
  }
  start_ = windowNext_ = buf;
  // The last byte is kept for the NUL: size 3 holds two characters.
  windowLast_ = buf + size - 1;
  capacity_ = size;
  buf[0] = 0;
}

bool QNTbufoutkrnl::isFull() { return capacity_ < 1 || length() >= capacity_ - 1; }

bool QNTbufoutkrnl::roomForOne() {
  if (start_ == nullptr) return false;
  if (length() < capacity_ - 1) return true;
  if (!autoFlush_) return false;
  // emit resets the write position, so the byte fits afterwards; autoFlush_ is set only with a
  // downstream device.
  emit(downstream_, start_, length());
  return true;
}

int QNTbufoutkrnl::putc(int c) {
  if (!roomForOne()) return 0;
  *windowNext_++ = static_cast<char>(c);
  *windowNext_ = 0;
  return 1;
}

int QNTbufoutkrnl::write(const void* data, int n) {
  if (data == nullptr || n < 1) return QNNprintCode::kOutBadArgument;
  const char* src = static_cast<const char*>(data);
  while (n > 0 && roomForOne()) {
    // At capacity 8 with 5 bytes held, k is at most 2; the next round passes the full buffer on or
    // stops.
    const int k = std::min(n, capacity_ - 1 - length());
    std::memcpy(windowNext_, src, static_cast<size_t>(k));
    windowNext_ += k;
    *windowNext_ = 0;
    src += k;
    n -= k;
  }
  // Dropped bytes are not reported: 0 also comes back when the text was cut.
  return 0;
}

int QNTbufoutkrnl::puts(const char* text) {
  if (text == nullptr) return QNNprintCode::kOutBadArgument;
  // Texts are mostly short: a plain copy loop beats measuring them first.
  while (*text != 0 && roomForOne()) {
    char* p = windowNext_;
    char* const limit = start_ + capacity_ - 1;
    while (p < limit && *text != 0) *p++ = *text++;
    windowNext_ = p;
    *windowNext_ = 0;
  }
  return 0;
}

int QNTbufoutkrnl::flush(bool sync) {
  if (!autoFlush_) {
    if (start_ != nullptr) {
      windowNext_ = start_;
      *start_ = 0;
    }
    return 0;
  }
  if (start_ != nullptr && windowNext_ != start_) {
    emit(downstream_, start_, length());
    return sync ? downstream_->flush(true) : 0;
  }
  return downstream_->flush(sync);
}

// puts finds the end by the NUL, so text must be terminated; the length is not used.
char* QNTbufoutkrnl::emit(QNTout* dst, const char* text, int) {
  if (downstream_ != nullptr) (void)dst->puts(text);
  windowNext_ = start_;
  return start_;
}
