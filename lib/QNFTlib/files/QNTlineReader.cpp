/*
 * Collects lines byte by byte from a borrowed stream in one buffer that is reused for each line.
 * Attaching a stream also provides the buffer, so it must come before reading. readLineRaw() finds
 * the line and grows the buffer as needed; readLine() only trims its result.
 */
#include "QNFTlib/files/QNTlineReader.h"

#include <algorithm>
#include <cstring>

#include "QNFTlib/files/QNTfilein.h"

void QNTlineReader::attach(FILE* f) {
  stream_ = f;
  if (f == nullptr) {
    buffer_.reset();
    capacity_ = 0;
  } else if (!buffer_) {
    buffer_ = std::make_unique<char[]>(kInitialCapacity);
    capacity_ = kInitialCapacity;
  }
}

void QNTlineReader::attach(QNTfilein& file) { attach(file.stream()); }

bool QNTlineReader::grow(int held) {
  if (capacity_ >= kMaxCapacity) return false;
  // Six doublings lead from 1000 to 64000; the next step is capped at 102400.
  const int bigger = std::min(capacity_ * 2, kMaxCapacity);
  auto buffer = std::make_unique<char[]>(bigger);
  std::memcpy(buffer.get(), buffer_.get(), static_cast<size_t>(held));
  buffer_ = std::move(buffer);
  capacity_ = bigger;
  return true;
}

const char* QNTlineReader::readLineRaw() {
  if (stream_ == nullptr) return nullptr;
  int held = 0;
  while (true) {
    // Takes no stream lock, so no other thread may use the stream meanwhile.
    const int c = getc_unlocked(stream_);
    if (c == EOF) {
      // A last line without LF is still returned.
      if (held == 0) return nullptr;
      break;
    }
    // The buffer holds the line, its LF and the NUL.
    if (held == capacity_ - 1 && !grow(held)) {
      // Put back so that the byte is not lost to the next read.
      ungetc(c, stream_);
      return nullptr;
    }
    if (c == '\n') break;
    buffer_[held++] = static_cast<char>(c);
  }
  buffer_[held] = '\0';
  return buffer_.get();
}

const char* QNTlineReader::readLine() {
  char* line = const_cast<char*>(readLineRaw());
  if (line == nullptr) return nullptr;
  const size_t n = std::strlen(line);
  if (n > 0 && line[n - 1] == '\r') line[n - 1] = '\0';
  return line;
}
