// The OLED writer whose controller sits on an I2C bus: command bytes go out as one
// write [0x10, commands...], pixel data as [0x10, four address bytes] followed by
// [0x20, data...]. Not an owner of the bus.
#pragma once

#include <array>
#include <cstdint>

#include "QNFTlib/drivers/GRCtrulyOled.h"
#include "QNFTlib/drivers/QNTi2cBase2.h"

class GRCtrulyOledKovo : public GRCtrulyOled {
 public:
  static constexpr uint8_t kCommandControl = 0x10;
  static constexpr uint8_t kDataControl = 0x20;
  static constexpr int kNoBus = -10;

  // No bus: every send gives kNoBus.
  GRCtrulyOledKovo();

  // The start sequence AE; D5 F0; D9 F1; A0; D3 00; 40; C8; A6; AF.
  int init(QNTi2cBase2* bus, int address);

  int sendCommand(int count) override;
  int sendData(int count) override;

 private:
  QNTi2cBase2* bus_ = nullptr;
  int address_ = 0;
  // [0x10, 4 command bytes, 0x20, one packed row].
  std::array<uint8_t, 1 + 4 + 1 + kByteColumns> transfer_{};
};
