/*
 * Masks credentials byte by byte while a request is copied to a log. write passes the bytes
 * through filter, whose state lives in the object and so carries over block borders. Nothing sets
 * that state back, so each request needs a fresh object.
 */
#include "QNFTlib/http/QNThttpLogMask.h"

#include <cctype>

namespace {
constexpr char kField[] = "authorization:";
constexpr int kFieldLength = sizeof kField - 1;
constexpr uint32_t kBlankLine = 0x0D0A0D0Au;
}  // namespace

char QNThttpLogMask::filter(char c) {
  if (!inHeader_) return c;
  // Collected from the raw bytes before masking, so the blank line is found wherever blocks are
  // split.
  lastFour_ = (lastFour_ << 8) | static_cast<uint8_t>(c);
  if (lastFour_ == kBlankLine) inHeader_ = false;
  if (c == '\r') {
    masking_ = false;
    lineMatched_ = 0;
    return c;
  }
  // Line feeds stay visible; inside a value they do not end it.
  if (c == '\n') return c;
  if (masking_) return '*';
  if (lineMatched_ == 0 && (c == ' ' || c == '\t')) return c;
  if (lineMatched_ >= 0) {
    if (std::tolower(static_cast<unsigned char>(c)) != kField[lineMatched_]) {
      lineMatched_ = -1;
    } else if (++lineMatched_ == kFieldLength) {
      // The colon itself stays visible and masking starts with the next byte: " abc" behind it
      // becomes "****".
      masking_ = true;
      lineMatched_ = -1;
    }
  }
  return c;
}

void QNThttpLogMask::write(std::FILE* file, const char* data, int length) {
  if (file == nullptr || data == nullptr) return;
  char chunk[512];
  int used = 0;
  for (int i = 0; i < length; ++i) {
    chunk[used++] = filter(data[i]);
    if (used == static_cast<int>(sizeof chunk)) {
      std::fwrite(chunk, 1, sizeof chunk, file);
      used = 0;
    }
  }
  if (used > 0) std::fwrite(chunk, 1, static_cast<size_t>(used), file);
}
