/*
 * Turns the link's byte operations into I2C transfers to the panel. Commands and data share one
 * path that builds a single write of a selector and its payload, while identification and key
 * input write a selector and then read the answer.
 */
#include "QNFTlib/drivers/CHfplink_i2c_base.h"

uint8_t CHfplink_i2c_base::readSelector(uint8_t selector) {
  uint8_t value = 0;
  // A failed read gives 0, the value the id fields also have before identification, so identify
  // reports no error of its own.
  return writeRead(kPanelAddress, &selector, 1, &value, 1) == 0 ? value : 0;
}

int CHfplink_i2c_base::identify() {
  controllerId = readSelector(kSelController);
  panelId = readSelector(kSelPanel);
  return panelId;
}

int CHfplink_i2c_base::send(uint8_t selector, uint32_t word, int bytes, bool lowFirst) {
  // The selector and at most four payload bytes fill the buffer exactly.
  uint8_t buffer[5] = {selector};
  for (int i = 0; i < bytes; ++i) {
    // With two bytes, 0x1234 goes out as 34 12 when lowFirst is set and as 12 34 otherwise.
    const int shift = lowFirst ? 8 * i : 8 * (bytes - 1 - i);
    buffer[1 + i] = static_cast<uint8_t>(word >> shift);
  }
  return write(kPanelAddress, buffer, 1 + bytes);
}

int CHfplink_i2c_base::command8(uint8_t byte) { return send(kSelCommand, byte, 1, false); }
int CHfplink_i2c_base::command16(uint16_t word) { return send(kSelCommand, word, 2, true); }
int CHfplink_i2c_base::command32(uint32_t word) { return send(kSelCommand, word, 4, false); }
int CHfplink_i2c_base::data8(uint8_t byte) { return send(kSelData, byte, 1, false); }
int CHfplink_i2c_base::data32(uint32_t word) { return send(kSelData, word, 4, false); }

int CHfplink_i2c_base::i2cWrite(int address, const uint8_t* bytes, int count) {
  return write(address, bytes, count);
}

uint32_t CHfplink_i2c_base::readInputsOverI2c() {
  uint8_t selector = kSelInputs;
  uint8_t bytes[4] = {};
  if (writeRead(kPanelAddress, &selector, 1, bytes, 4) != 0) return 0;
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
