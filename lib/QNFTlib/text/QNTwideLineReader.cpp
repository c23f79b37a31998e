/*
 * Collects a line in one buffer over as many fgetws calls as it takes, growing the buffer between
 * them. readLine() returns the line's end, so line() and lineNoCR() use that just as a success
 * test or to trim, and return the buffer's start. The next read overwrites the text.
 */
#include "QNFTlib/text/QNTwideLineReader.h"

#include <algorithm>

namespace {
constexpr int kInitialCapacity = 1000;
}  // namespace

void QNTwideLineReader::attach(FILE* f) {
  if (f == nullptr) {
    buffer_.reset();
    stream_ = nullptr;
    capacity_ = 0;
    return;
  }
  stream_ = f;
  if (!buffer_) {
    buffer_.reset(new wchar_t[kInitialCapacity]);
    capacity_ = kInitialCapacity;
  }
}

wchar_t* QNTwideLineReader::readLine() {
  removedLF_ = false;
  if (stream_ == nullptr) return nullptr;
  int length = 0;
  for (;;) {
    // Each further piece starts on the NUL of the one before, so the pieces join without a gap.
    wchar_t* at = buffer_.get() + length;
    if (fgetws(at, capacity_ - length, stream_) == nullptr) {
      // A line that filled the buffer exactly may only meet the end on this read.
      return length == 0 ? nullptr : at;
    }
    length += static_cast<int>(wcslen(at));
    if (length > 0 && buffer_[length - 1] == L'\n') {
      buffer_[length - 1] = 0;
      removedLF_ = true;
      return buffer_.get() + length - 1;
    }
    if (feof(stream_)) return buffer_.get() + length;
    if (capacity_ >= maxCapacity) return nullptr;
    grow();
  }
}

const wchar_t* QNTwideLineReader::line() { return readLine() == nullptr ? nullptr : buffer_.get(); }

const wchar_t* QNTwideLineReader::lineNoCR() {
  wchar_t* end = readLine();
  if (end == nullptr) return nullptr;
  // A CR that ends a last line without LF is kept.
  if (removedLF_ && end > buffer_.get() && end[-1] == L'\r') end[-1] = 0;
  return buffer_.get();
}

void QNTwideLineReader::grow() {
  // With a limit of 3000, the capacity goes from 1000 to 2000 and then to 3000.
  const int grown = std::min(2 * capacity_, maxCapacity);
  std::unique_ptr<wchar_t[]> fresh(new wchar_t[grown]);
  std::copy(buffer_.get(), buffer_.get() + capacity_, fresh.get());
  buffer_ = std::move(fresh);
  capacity_ = grown;
}
