// Real port I/O on the unit.
#pragma once

#include "platform/portio/PortIO.h"

namespace platform {

class UnitPortIO : public PortIO {
 public:
  [[nodiscard]] int enable() override;
  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  uint16_t in16(uint16_t port) override;
  void out16(uint16_t port, uint16_t value) override;
};

}  // namespace platform
