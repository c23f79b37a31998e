// The simulated board's port space.
//
// A memory-mapped file under the unit root (/var/sim/board.bin) holds one byte per
// port (64 KiB) followed by a shared area where the simulated devices keep their
// state (panel image, key and encoder states, GPIO lines), so that every process of
// the unit and the tests see the same board.
//
// A simulated device claims a range of ports and answers reads and writes itself.
// Reads of unclaimed ports return the register byte; writes to them store the byte
// and are recorded in the action log ("outb 0x0378 0x55").
//
// The board's own devices (the CPLD with the front panel, SimFrontPanel) are attached
// on the first port access; devices attached later take precedence over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/portio/PortIO.h"

namespace platform {

class SimPortDevice {
 public:
  virtual ~SimPortDevice() = default;
  virtual uint8_t read(uint16_t port) = 0;
  virtual void write(uint16_t port, uint8_t value) = 0;
};

class SimPortIO : public PortIO {
 public:
  static constexpr size_t kPortBytes = 65536;
  static constexpr size_t kSharedBytes = 1024 * 1024;
  static constexpr size_t kFileBytes = kPortBytes + kSharedBytes;
  // The I/O delay port: drivers write it between accesses to let the bus settle; the
  // board takes those writes without recording them.
  static constexpr uint16_t kIoDelayPort = 0x80;

  int enable() override;
  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  uint16_t in16(uint16_t port) override;
  void out16(uint16_t port, uint16_t value) override;

  // Devices are borrowed: detach before destroying one.
  void attach(uint16_t firstPort, uint16_t count, SimPortDevice& device);
  void detach(SimPortDevice& device);

  // The raw port bytes and the devices' shared area, mapped on first use. Empty when
  // the file under the root can't be mapped.
  std::span<uint8_t> registers();
  std::span<uint8_t> sharedArea();

  // Drops the mapping, so that the next access maps the file of the current root.
  void reset();

  ~SimPortIO() override;

 private:
  struct Claim {
    uint16_t first;
    uint16_t count;
    SimPortDevice* device;
  };
  SimPortDevice* deviceFor(uint16_t port);
  uint8_t* map();

  std::mutex mutex_;
  std::vector<Claim> claims_;
  bool boardDevicesAttached_ = false;
  uint8_t* base_ = nullptr;
};

// The simulated port space of this process (also reachable through portIO() off the unit).
SimPortIO& simPortIO();

}  // namespace platform
