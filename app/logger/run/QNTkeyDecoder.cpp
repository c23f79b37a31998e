/*
 * Decodes keys one byte at a time, keeping the progress of a sequence in count_ between calls.
 * decode() picks the method by mode, and both methods look up the same table, so a key has one
 * code whichever way it arrives.
 */
#include "app/logger/run/QNTkeyDecoder.h"

#include <cstring>

// Searches stop at the first keyCode of 0, so new rows need a non-zero code and a place before the
// last one. A sequence may have at most seven characters, as its ending zero must fit.
const QNTkeyDecoder::Row QNTkeyDecoder::keyEscapeTable[] = {
    {0x48, "\x1b[A", 0x101},  {0x50, "\x1b[B", 0x102},  {0x4B, "\x1b[C", 0x103},
    {0x4D, "\x1b[D", 0x104},  {0x49, "\x1b[5~", 0x105}, {0x51, "\x1b[6~", 0x106},
    {0x4F, "\x1b[F", 0x108},  {0x47, "\x1b[H", 0x107},  {0x52, "\x1b[2~", 0x109},
    {0x53, "\x1b[3~", 0x10A}, {0x3B, "\x1bOP", 0x10B},  {0x3C, "\x1bOQ", 0x10C},
    {0x3D, "\x1bOR", 0x10D},  {0x3E, "\x1bOS", 0x10E},  {0, "", 0},
};

int QNTkeyDecoder::decode(int c) {
  if (mode_ == 1) return decodeAnsi(c);
  if (mode_ == 2) return decodeScan(c);
  return c;
}

int QNTkeyDecoder::decodeScan(int c) {
  if (count_ == 0) {
    if (c != kScanPrefix) return c;
    count_ = 1;
    return kIncomplete;
  }
  // Reset before the search, so an unknown scan code is dropped and the next byte starts afresh.
  count_ = 0;
  for (const Row* row = keyEscapeTable; row->keyCode != 0; ++row)
    if (row->scanCode == c) return row->keyCode;
  return kIncomplete;
}

int QNTkeyDecoder::decodeAnsi(int c) {
  if (c < 0) return c;
  if (count_ == 0) {
    if (c != kEscape) return c;
    collected_[0] = kEscape;
    count_ = 1;
    return kIncomplete;
  }
  // A second escape byte gives the Escape key itself; a single one cannot be told from the start
  // of a sequence.
  if (c == kEscape) {
    count_ = 0;
    return kEscape;
  }
  if (count_ >= kMaxCollected) {
    count_ = 0;
    return kIncomplete;
  }
  collected_[count_++] = static_cast<uint8_t>(c);
  if (count_ < 3) return kIncomplete;
  for (const Row* row = keyEscapeTable; row->keyCode != 0; ++row) {
    // The lengths must agree too. "\x1b[5~" gives kIncomplete after three bytes and 0x105 only at
    // the fourth.
    if (std::strlen(row->sequence) == static_cast<size_t>(count_) &&
        std::memcmp(row->sequence, collected_, static_cast<size_t>(count_)) == 0) {
      count_ = 0;
      return row->keyCode;
    }
  }
  return kIncomplete;
}
