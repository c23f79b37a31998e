// The simulated main-board CPLD with its front panel: answers the ports of both CPLD
// bases (0xD000 and 0x0A00, 16 ports each) as the variant that the type and version
// configured there select (SimPanel): bit-banged I2C lines at base + 4 (type 1,
// versions 6 to 8), the I2C master at base + 5 to + 7 (version 8), the link registers
// (type 1 versions 9, 10, 16 and type 2), the output bits and the watchdog (type 2),
// and on every known variant the parallel port at base + 2 (outputs) and + 3 (inputs).
// Behind the I2C bus sits the panel's controller at address 60 with its selector
// bytes; behind every path sits the display controller model.
//
// Installed on the simulated board from the first port access on. Writes it handles
// are not logged.
#pragma once

#include <cstdint>

#include "platform/portio/sim/SimI2cBus.h"
#include "platform/portio/sim/SimI2cSlave.h"
#include "platform/portio/sim/SimOledController.h"
#include "platform/portio/sim/SimPortIO.h"

namespace platform {

class SimFrontPanel : public SimPortDevice, private SimI2cSlave {
 public:
  static constexpr uint16_t kBases[2] = {0xD000, 0x0A00};
  static constexpr uint16_t kPortsPerBase = 16;
  static constexpr int kPanelAddress = 60;

  uint8_t read(uint16_t port) override;
  void write(uint16_t port, uint8_t value) override;

 private:
  enum class Kind { none, lines, master, link, linkWithOutputs };
  enum class Master { idle, address, writing, reading };

  Kind kindAt(uint16_t base, uint8_t& type, uint8_t& version);
  void syncSession();
  uint8_t readLines();
  uint8_t readLink(int offset);
  void writeLines(int offset, uint8_t value);
  void writeMaster(int offset, uint8_t value);
  uint8_t readMasterByte();
  void writeLink(int offset, uint8_t value);

  bool start(int address, bool read) override;
  bool writeByte(uint8_t byte) override;
  uint8_t readByte() override;

  SimI2cBus bus_{*this};
  SimOledController oled_{0};
  uint32_t session_ = 0;
  // The panel controller's selector byte and the position within its transfer.
  uint8_t selector_ = 0;
  int index_ = 0;
  Master master_ = Master::idle;
  bool endAfterNext_ = false;
};

// The process's front panel on the simulated board.
SimFrontPanel& simFrontPanel();

}  // namespace platform
