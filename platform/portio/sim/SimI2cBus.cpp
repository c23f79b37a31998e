/*
 * Turns the line levels a master sets into byte calls on one slave. setLines finds clock edges and
 * start or stop conditions; rising edges sample bits, falling edges advance state_ and place the
 * slave's next bit while SCL is low.
 */
#include "platform/portio/sim/SimI2cBus.h"

namespace platform {

void SimI2cBus::reset() {
  state_ = State::idle;
  scl_ = masterSda_ = slaveSda_ = 1;
  bits_ = 0;
}

int SimI2cBus::sda() const {
  if (fault_ == Fault::sdaHeldLow) return 0;
  if (fault_ == Fault::sdaStuckHigh) return 1;
  return masterSda_ & slaveSda_;
}

void SimI2cBus::setLines(int scl, int sda) {
  scl &= 1;
  sda &= 1;
  if (scl_ == 1 && scl == 0) {
    scl_ = 0;
    clockFalls();
  }
  // Compares the resolved level, not the master's, so a line fault that pins SDA also hides start
  // and stop conditions.
  const int before = this->sda();
  masterSda_ = sda;
  const int after = this->sda();
  if (scl_ == 1 && before != after) {
    if (after == 0) {
      state_ = State::address;
      bits_ = 0;
      shift_ = 0;
      slaveSda_ = 1;
    } else {
      if (state_ != State::idle) slave_.stop();
      state_ = State::idle;
      slaveSda_ = 1;
    }
  }
  if (scl_ == 0 && scl == 1) {
    scl_ = 1;
    clockRises();
  }
}

void SimI2cBus::clockRises() {
  switch (state_) {
    case State::address:
    case State::write:
      if (bits_ < 8) {
        shift_ = static_cast<uint8_t>(shift_ << 1 | sda());
        ++bits_;
      }
      break;
    case State::read: ++bits_; break;
    case State::ackIn:
      // The master acknowledges by pulling SDA low; a high level ends the read.
      afterAck_ = sda() == 0 ? State::read : State::idle;
      break;
    default: break;
  }
}

// The answer is driven now, but afterAck_ takes effect only when the acknowledge clock falls. A
// refusal leads to idle until the next start.
void SimI2cBus::byteReceived() {
  bool ack;
  if (state_ == State::address) {
    reading_ = (shift_ & 1) != 0;
    ack = slave_.start(shift_ >> 1, reading_);
    afterAck_ = ack ? (reading_ ? State::read : State::write) : State::idle;
  } else {
    ack = slave_.writeByte(shift_);
    afterAck_ = ack ? State::write : State::idle;
  }
  slaveSda_ = ack ? 0 : 1;
  state_ = State::ackOut;
  bits_ = 0;
  shift_ = 0;
}

void SimI2cBus::clockFalls() {
  switch (state_) {
    case State::address:
    case State::write:
      if (bits_ == 8) byteReceived();
      break;
    case State::ackOut:
    case State::ackIn:
      slaveSda_ = 1;
      state_ = afterAck_;
      bits_ = 0;
      if (state_ == State::read) {
        shift_ = slave_.readByte();
        slaveSda_ = shift_ >> 7;
      }
      break;
    case State::read:
      // Bit 7 went out when the byte was fetched; after three rising edges bits_ is 3 and bit 4
      // follows. After eight, SDA is released for the master's acknowledge.
      if (bits_ < 8) {
        slaveSda_ = (shift_ >> (7 - bits_)) & 1;
      } else {
        slaveSda_ = 1;
        state_ = State::ackIn;
        afterAck_ = State::idle;
      }
      break;
    default: break;
  }
}

}  // namespace platform
