// The time format that a printer keeps between time-format manipulators and the next
// printed time or duration: the format flags of QNTti64parts::format and
// QNTdt64parts::formatDuration and the number of fraction digits. Lives in the printer's
// user-data list; a non-sticky printer returns it to the defaults after each item.
//
// Not for formatting outside a printer: call the formatters directly.
#pragma once

#include <cstdint>

#include "QNFTlib/print/QNTmodifierUserData.h"

class QNTutcformat : public QNTmodifierUserData {
 public:
  static constexpr uint32_t kDefaultFlags = 11;  // year-month-day, hours to seconds
  static constexpr uint8_t kDefaultFracDigits = 3;

  uint32_t flags = kDefaultFlags;
  uint8_t fracDigits = kDefaultFracDigits;

  void destroy() override { delete this; }
  void reset() override {
    flags = kDefaultFlags;
    fracDigits = kDefaultFracDigits;
  }
};
