/*
 * Runs panel transfers on the CPLD's I2C master. A transfer starts with a start flag and the
 * address byte, then moves bytes one at a time, polling the status between them, and sets an end
 * flag around the last byte. The inherited link operations arrive here through the write and read
 * overrides.
 */
#include "QNFTlib/drivers/MymainCPLD_0x01_0x08.h"

#include "QNFTlib/drivers/CHbusyWait.h"
#include "QNFTlib/drivers/CHdriverErrors.h"
#include "platform/portio/PortIO.h"

namespace {
constexpr int kControl = 5;
constexpr int kTransmit = 6;
constexpr int kReceive = 7;
constexpr uint8_t kBusy = 0x80;
constexpr uint8_t kNoData = 0x20;
constexpr uint8_t kStart = 2;
constexpr uint8_t kEndAfterNext = 1;
}  // namespace

int MymainCPLD_0x01_0x08::waitIdle() {
  return CHbusyWait::whileSet(static_cast<uint16_t>(port + kControl), kBusy);
}

// The bit is set while nothing has been received, so its clearing means a byte is ready.
int MymainCPLD_0x01_0x08::waitReceived() {
  return CHbusyWait::whileSet(static_cast<uint16_t>(port + kControl), kNoData);
}

int MymainCPLD_0x01_0x08::i2cWrite(int address, const uint8_t* bytes, int count) {
  if (badArgs(address, bytes, count)) return kCpldI2cBadArgs;
  platform::PortIO& io = platform::portIO();
  const auto control = static_cast<uint16_t>(port + kControl);
  const auto transmit = static_cast<uint16_t>(port + kTransmit);
  if (int result = waitIdle(); result != 0) return result;
  io.out8(control, kStart);
  // The address takes the upper seven bits and the low bit selects the direction: 60 gives 120 for
  // a write and 121 for a read.
  io.out8(transmit, static_cast<uint8_t>(address * 2));
  if (int result = waitIdle(); result != 0) return result;
  // The last byte is held back because the end flag has to be written before it. With a count of 1
  // the loop is skipped.
  for (int i = 0; i < count - 1; ++i) {
    io.out8(transmit, bytes[i]);
    if (int result = waitIdle(); result != 0) return result;
  }
  io.out8(control, kEndAfterNext);
  io.out8(transmit, bytes[count - 1]);
  // Returns without waiting for the last byte; the next write waits for idle before it starts.
  return 0;
}

int MymainCPLD_0x01_0x08::i2cRead(int address, uint8_t* buffer, int count) {
  if (badArgs(address, buffer, count)) return kCpldI2cBadArgs;
  platform::PortIO& io = platform::portIO();
  const auto control = static_cast<uint16_t>(port + kControl);
  const auto receive = static_cast<uint16_t>(port + kReceive);
  io.in8(control);
  io.out8(control, kStart);
  io.out8(static_cast<uint16_t>(port + kTransmit), static_cast<uint8_t>(address * 2 + 1));
  for (int i = 0; i < count - 1; ++i) {
    // On a timeout the bytes already received stay in the buffer.
    if (int result = waitReceived(); result != 0) return result;
    buffer[i] = io.in8(receive);
  }
  if (int result = waitReceived(); result != 0) return result;
  // Set once the last byte has arrived but before it is taken from the receive register.
  io.out8(control, kEndAfterNext);
  buffer[count - 1] = io.in8(receive);
  return 0;
}
