// x86 port I/O: the CPLD, the front-panel link, the display controllers and the
// parallel port.
//
// On the unit this is the processor's in/out instructions after raising the I/O
// privilege level. On the simulated board it is a register file shared by all
// processes of one unit (see sim/SimPortIO.h).
#pragma once

#include <cstdint>

namespace platform {

class PortIO {
 public:
  virtual ~PortIO() = default;
  // Grants this process port access (iopl 3 on the unit). 0, or -errno.
  [[nodiscard]] virtual int enable() = 0;
  virtual uint8_t in8(uint16_t port) = 0;
  virtual void out8(uint16_t port, uint8_t value) = 0;
  virtual uint16_t in16(uint16_t port) = 0;
  virtual void out16(uint16_t port, uint16_t value) = 0;
};

PortIO& portIO();

}  // namespace platform
