// The two lines of a simulated I2C bus as the master drives them: decodes start and
// stop conditions, address and data bytes and the acknowledge bits, and lets one slave
// drive SDA when it acknowledges or sends. SDA is the wired AND of master and slave,
// unless a line fault holds it low or keeps it from going low.
//
// Not timing-accurate: every change counts at once; when SCL and SDA change in one
// step, SDA changes while SCL is low.
#pragma once

#include <cstdint>

#include "platform/portio/sim/SimI2cSlave.h"

namespace platform {

class SimI2cBus {
 public:
  enum class Fault { none, sdaHeldLow, sdaStuckHigh };

  explicit SimI2cBus(SimI2cSlave& slave) : slave_(slave) {}

  void setLines(int scl, int sda);
  int sda() const;
  int scl() const { return scl_; }
  void setFault(Fault fault) { fault_ = fault; }
  // Back to an idle bus with both lines released.
  void reset();

 private:
  enum class State { idle, address, write, ackOut, read, ackIn };

  void clockRises();
  void clockFalls();
  void byteReceived();

  SimI2cSlave& slave_;
  Fault fault_ = Fault::none;
  State state_ = State::idle;
  State afterAck_ = State::idle;
  int scl_ = 1;
  int masterSda_ = 1;
  int slaveSda_ = 1;
  int bits_ = 0;
  uint8_t shift_ = 0;
  bool reading_ = false;
};

}  // namespace platform
