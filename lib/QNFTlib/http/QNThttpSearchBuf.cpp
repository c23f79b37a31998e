/*
 * Collects received blocks and looks for a pattern that may be split between them. append() copies
 * a block in, searches, and advances the block past what it took; the caller can then read
 * available() bytes at text() and drop them with consume(). The text stays NUL-terminated, and
 * found_ holds the position of the match, or -1 while there is none.
 */
#include "QNFTlib/http/QNThttpSearchBuf.h"

#include <climits>
#include <cstring>

#include "QNFTlib/http/QNThttpErrors.h"

namespace {
constexpr char kEndMarkerText[] = "--\r\n";
constexpr int kEndMarkerLength = 4;
}  // namespace

QNThttpSearchBuf::QNThttpSearchBuf() : text_(new char[kInitialCapacity]()) {}

void QNThttpSearchBuf::setPattern(const char* pattern) {
  // Only the pointer is kept, so the pattern must outlive this buffer and any buffer that moveTo()
  // fills from it.
  pattern_ = pattern;
  patternLength_ = pattern != nullptr ? static_cast<int>(std::strlen(pattern)) : 0;
  if (patternLength_ == 0) pattern_ = nullptr;
  reset();
}

void QNThttpSearchBuf::reset() {
  length_ = 0;
  text_[0] = '\0';
  found_ = -1;
}

bool QNThttpSearchBuf::grow(int needed) {
  if (needed > INT_MAX - length_ - kInitialCapacity) return false;
  // One byte stays free for the NUL: with 1990 bytes held in 2000, 9 more fit, but 10 more
  // reallocate to 4000.
  if (length_ + needed < capacity_) return true;
  int capacity = length_ + needed + kInitialCapacity;
  std::unique_ptr<char[]> text(new char[static_cast<size_t>(capacity)]);
  std::memcpy(text.get(), text_.get(), static_cast<size_t>(length_) + 1);
  text_ = std::move(text);
  capacity_ = capacity;
  return true;
}

int QNThttpSearchBuf::search(int from) const {
  const char* text = text_.get();
  for (int p = from; p <= length_ - patternLength_; ++p) {
    if (text[p] == pattern_[0] &&
        std::memcmp(text + p, pattern_, static_cast<size_t>(patternLength_)) == 0)
      return p;
  }
  return -1;
}

int QNThttpSearchBuf::append(QNThttpBlock& block) {
  if (found_ >= 0) return kFound;
  if (block.data == nullptr || block.length < 1) return kNeedMore;
  if (!grow(block.length)) return QNNhttpError::kBufferFull;
  const int before = length_;
  std::memcpy(text_.get() + length_, block.data, static_cast<size_t>(block.length));
  length_ += block.length;
  text_[length_] = '\0';
  if (pattern_ == nullptr) {
    block.advance(block.length);
    return kNeedMore;
  }
  if (endMarkerTest_ && before < kEndMarkerLength && length_ >= kEndMarkerLength &&
      std::memcmp(text_.get(), kEndMarkerText, kEndMarkerLength) == 0) {
    // Only the marker's own bytes of this block are taken; the rest stays the caller's.
    block.advance(kEndMarkerLength - before);
    length_ = kEndMarkerLength;
    text_[length_] = '\0';
    found_ = 0;
    return kEndMarker;
  }
  // Earlier positions were searched by earlier calls already.
  const int from = before - patternLength_ + 1;
  // With 10 bytes held before and a 4-byte pattern the search starts at 7, the first place where a
  // match would reach into the new block.
  const int p = search(from > 0 ? from : 0);
  if (p < 0) {
    block.advance(block.length);
    return kNeedMore;
  }
  found_ = p;
  const int end = p + patternLength_;
  // In that example a match at 8 ends at 12, so 2 bytes of this block are taken.
  block.advance(end - before);
  length_ = end;
  text_[length_] = '\0';
  return kFound;
}

int QNThttpSearchBuf::available() const {
  if (pattern_ == nullptr) return length_;
  if (found_ >= 0) return found_;
  // With 10 bytes and a 4-byte pattern 7 are released; the last 3 could begin a match.
  const int n = length_ - patternLength_ + 1;
  return n > 0 ? n : 0;
}

void QNThttpSearchBuf::consume() {
  const int n = available();
  if (n <= 0) return;
  // The extra byte moves the NUL too. After a match the pattern itself stays at the front and
  // found_ becomes 0, so a second call does nothing.
  std::memmove(text_.get(), text_.get() + n, static_cast<size_t>(length_ - n) + 1);
  length_ -= n;
  if (found_ >= 0) found_ -= n;
}

void QNThttpSearchBuf::moveTo(QNThttpSearchBuf& dest) {
  dest.text_ = std::move(text_);
  dest.capacity_ = capacity_;
  dest.length_ = length_;
  dest.pattern_ = pattern_;
  dest.patternLength_ = patternLength_;
  dest.found_ = found_;
  dest.endMarkerTest_ = endMarkerTest_;
  // A fresh buffer keeps text_ non-null, which reset() and append() rely on.
  text_.reset(new char[kInitialCapacity]());
  capacity_ = kInitialCapacity;
  length_ = 0;
  found_ = -1;
}
