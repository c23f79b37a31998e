/*
 * Drives the panel link through port registers. Commands and data share one path that waits for
 * the link to be free and then writes the byte, while identification and key input read the
 * registers directly without that wait.
 */
#include "QNFTlib/drivers/Myfplink_hss.h"

#include "QNFTlib/drivers/CHbusyWait.h"
#include "QNFTlib/drivers/CHdriverErrors.h"
#include "platform/portio/PortIO.h"

namespace {
constexpr int kStatus = 4;
constexpr int kData = 5;
constexpr int kCommand = 6;
constexpr int kInputs = 7;
constexpr uint8_t kBusy = 0x80;
}  // namespace

int Myfplink_hss::identify() {
  platform::PortIO& io = platform::portIO();
  // This write comes before the reads: the ids are then read from the offsets that otherwise take
  // data and command bytes.
  io.out8(static_cast<uint16_t>(port + kStatus), 1);
  controllerId = io.in8(static_cast<uint16_t>(port + kData));
  panelId = io.in8(static_cast<uint16_t>(port + kCommand));
  return panelId;
}

int Myfplink_hss::put(int offset, uint8_t byte) {
  // The wait comes before the write, so 0 means the byte was handed over, not that the link has
  // finished with it.
  if (int result = CHbusyWait::whileSet(static_cast<uint16_t>(port + kStatus), kBusy);
      result != 0) {
    return result;
  }
  platform::portIO().out8(static_cast<uint16_t>(port + offset), byte);
  return 0;
}

int Myfplink_hss::command8(uint8_t byte) { return put(kCommand, byte); }

int Myfplink_hss::data8(uint8_t byte) { return put(kData, byte); }

int Myfplink_hss::i2cWrite(int, const uint8_t*, int) { return kFplinkNoI2c; }

uint32_t Myfplink_hss::readInputs() {
  platform::PortIO& io = platform::portIO();
  uint32_t word = 0;
  // Starts at the highest port so that base + 7 ends up in the low byte: 01 02 03 04 read upwards
  // gives 0x04030201.
  for (int i = 3; i >= 0; --i)
    word = (word << 8) | io.in8(static_cast<uint16_t>(port + kInputs + i));
  return word;
}
