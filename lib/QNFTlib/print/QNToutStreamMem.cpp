/*
 * Text collects in one heap buffer with position_ kept within 0..length_; writing past the end
 * extends length_. Writes and claims demand that position plus new bytes stay below capacity_, so
 * a byte remains for the NUL that c_str plants. A byte which that NUL covers inside the text is
 * saved, and the next write, claim, seek or growth puts it back first.
 */
#include "QNFTlib/print/QNToutStreamMem.h"

#include <climits>
#include <cstring>

#include "QNFTlib/print/QNTprintErrors.h"

QNToutStreamMem::QNToutStreamMem(int initialSize) {
  if (initialSize > 9) {
    buffer_ = new char[static_cast<size_t>(initialSize)];
    capacity_ = initialSize;
  }
}

QNToutStreamMem::~QNToutStreamMem() {
  leaveFanOuts();
  delete[] buffer_;
}

// Growth is computed from the length, keeping its bytes. A size beyond the int range of
// the positions is refused rather than wrapped.
bool QNToutStreamMem::growTo(long long newCapacity) {
  // reserve arrives here without restoring, and memcpy must carry the real character, not c_str's
  // NUL.
  restoreHiddenByte();
  if (newCapacity > INT_MAX) return false;
  char* grown = new char[static_cast<size_t>(newCapacity)];
  if (length_ > 0) std::memcpy(grown, buffer_, static_cast<size_t>(length_));
  delete[] buffer_;
  buffer_ = grown;
  capacity_ = static_cast<int>(newCapacity);
  return true;
}

void QNToutStreamMem::restoreHiddenByte() const {
  if (hiddenAt_ < 0) return;
  buffer_[hiddenAt_] = hiddenByte_;
  hiddenAt_ = -1;
}

int QNToutStreamMem::putc(int c) {
  restoreHiddenByte();
  // From empty, single characters grow the capacity 0, 2, 4, 8: the fourth finds 3 + 1 >= 4 and
  // asks for 3 * 2 + 2.
  if (position_ + 1 >= capacity_ && !growTo(static_cast<long long>(length_) * 2 + 2)) return 0;
  buffer_[position_++] = static_cast<char>(c);
  if (length_ < position_) length_ = position_;
  return 1;
}

int QNToutStreamMem::write(const void* data, int n) {
  if (n < 0 || data == nullptr) return QNNprintCode::kOutBadArgument;
  if (n == 0) return 0;
  restoreHiddenByte();
  if (static_cast<long long>(position_) + n >= capacity_ &&
      !growTo((static_cast<long long>(length_) + n) * 2)) {
    return QNNprintCode::kOutStreamFull;
  }
  std::memcpy(buffer_ + position_, data, static_cast<size_t>(n));
  position_ += n;
  if (length_ < position_) length_ = position_;
  return 0;
}

int QNToutStreamMem::puts(const char* text) {
  if (text == nullptr) return QNNprintCode::kOutBadArgument;
  if (*text == 0) return 0;
  size_t n = std::strlen(text);
  if (n > INT_MAX) return QNNprintCode::kOutStreamFull;
  return write(text, static_cast<int>(n));
}

char* QNToutStreamMem::claimOutsideWindow(int n) {
  if (n < 0 || static_cast<long long>(position_) + n >= capacity_) return nullptr;
  // Left hidden, the old byte would later overwrite the first claimed one.
  restoreHiddenByte();
  char* p = buffer_ + position_;
  position_ += n;
  if (length_ < position_) length_ = position_;
  return p;
}

int QNToutStreamMem::seek(int pos) {
  if (pos < 0 || pos > length_) return -1;
  restoreHiddenByte();
  position_ = pos;
  return 0;
}

int QNToutStreamMem::reserve(int n) {
  if (static_cast<long long>(position_) + n < capacity_) return n;
  if (!growTo((static_cast<long long>(length_) + n) * 2)) return capacity_ - position_;
  return n;
}

void QNToutStreamMem::reset(bool freeBuffer) {
  // Dropped, not restored: the text is discarded, and the buffer may be gone by the next call.
  hiddenAt_ = -1;
  if (freeBuffer) {
    delete[] buffer_;
    buffer_ = nullptr;
    capacity_ = 0;
  }
  position_ = 0;
  length_ = 0;
}

const char* QNToutStreamMem::c_str() const {
  if (buffer_ == nullptr) return "";
  // A repeated call would otherwise save the NUL itself and lose the covered character.
  restoreHiddenByte();
  // With "abcd" and position 2, 'c' is saved and the caller sees "ab".
  if (position_ < length_) {
    hiddenAt_ = position_;
    hiddenByte_ = buffer_[position_];
  }
  buffer_[position_] = 0;
  return buffer_;
}
