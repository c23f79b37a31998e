// A manipulator that sets the radix and, where it says so, the precision and the
// upper-case letters (QNmHex, QNmHEX8 and their kin). Its settings are constants, so a
// printer streamed one takes them inline, without a call; streamed as a plain
// QNTmodifier it sets the same through apply. Not for manipulators that act on the
// printer (newline, flush, lock): QNTmodifier0.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTmodifier.h"

class QNTmodifierFormat final : public QNTmodifier {
 public:
  // Precision kKeep leaves the printer's precision as it is.
  static constexpr int kKeep = -1;
  constexpr QNTmodifierFormat(uint16_t radix, int precision, bool upper) noexcept
      : radix_(radix), precision_(static_cast<int16_t>(precision)), upper_(upper) {}
  // Written out rather than defaulted: only so can the compiler end a constant of it.
  constexpr ~QNTmodifierFormat() override {}

  void apply(QNTprint& p) const override;

  uint16_t radix() const { return radix_; }
  bool setsPrecision() const { return precision_ != kKeep; }
  int16_t precision() const { return precision_; }
  // True sets the upper-case letters; false leaves the letter case as it is.
  bool upper() const { return upper_; }

 private:
  uint16_t radix_;
  int16_t precision_;
  bool upper_;
};
