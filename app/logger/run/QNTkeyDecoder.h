// Turns console bytes into keys: mode 0 passes bytes on, mode 1 decodes the escape
// sequences of the cursor, page and function keys, mode 2 the prefix byte 0xE0 followed
// by a scan code. While a sequence is incomplete the decoder gives -1.
#pragma once

#include <cstdint>

class QNTkeyDecoder {
 public:
  static constexpr int kEscape = 27;
  static constexpr int kScanPrefix = 0xE0;
  static constexpr int kMaxCollected = 10;
  static constexpr int kIncomplete = -1;

  struct Row {
    int32_t scanCode;
    char sequence[8];
    int32_t keyCode;
  };
  // The table of keys, ended by a row of zeros.
  static const Row keyEscapeTable[];

  explicit QNTkeyDecoder(int mode = 1) : mode_(mode) {}

  void setMode(int mode) {
    mode_ = mode;
    count_ = 0;
  }
  int mode() const { return mode_; }
  int decode(int c);
  int decodeScan(int c);
  int decodeAnsi(int c);

 private:
  int mode_;
  int count_ = 0;
  uint8_t collected_[kMaxCollected]{};
};
