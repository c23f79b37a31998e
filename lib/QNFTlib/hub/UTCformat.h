// The hub's time format kept in a printer's user-data list: format flags of
// formatUtcDateTime in the low 16 bits, alternative flags in the high 16 bits (used
// once the tick offset is known), and the fraction digits of each. Not the main
// library's time format (QNTutcformat): the hub's processes set this one through the
// QNTutcmodi manipulators and print with QNFprintUtc.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTmodifierUserData.h"

class UTCformat : public QNTmodifierUserData {
 public:
  static constexpr uint32_t kDefaultFlags = 16;
  static constexpr uint8_t kDefaultDigits = 3;

  uint32_t flags = kDefaultFlags;
  uint8_t digits = kDefaultDigits;
  uint8_t altDigits = kDefaultDigits;

  void destroy() override { delete this; }
  void reset() override {
    flags = kDefaultFlags;
    digits = kDefaultDigits;
    altDigits = kDefaultDigits;
  }
};
