// The print manipulator of time formats: streamed into a printer, it sets bits of the
// printer's QNTutcformat (creating one with the defaults first) and its fraction digits,
// for the next printed QNTti64 or QNTdt64.
//
// Not a format of its own: only the printer's QNTutcformat is read when a time prints.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTmodifierUser.h"

namespace QNNs64 {

class Ufmt : public QNTmodifierUser {
 public:
  uint32_t flags;
  uint32_t mask;
  int16_t digits;

  // flags 0 leaves the flags alone; a negative digits leaves the fraction digits alone.
  constexpr Ufmt(uint32_t flags, uint32_t mask, int16_t digits)
      : flags(flags), mask(mask), digits(digits) {}

  const void* id() const override { return kind(); }
  QNTmodifierUserData* update(QNTmodifierUserData* existing) const override;

  // The identity that the printer's time-format record carries.
  static const void* kind();
};

}  // namespace QNNs64
