/*
 * Simulates port I/O on a file that every process of the unit maps. An access first looks for a
 * device claiming the port and otherwise falls back to the register byte. The file is mapped on
 * first need and stays mapped until reset. One mutex guards the mapping and the claims; it is
 * released before a device is called, so a device may itself ask for the shared area.
 */
#include "platform/portio/sim/SimPortIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"
#include "platform/portio/sim/SimFrontPanel.h"
#include "platform/portio/sim/SimPanel.h"

namespace platform {

SimPortIO::~SimPortIO() { reset(); }

void SimPortIO::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (base_) munmap(base_, kFileBytes);
  base_ = nullptr;
}

// Callers must hold mutex_. A failure leaves base_ null, so the next call tries again.
uint8_t* SimPortIO::map() {
  if (base_) return base_;
  std::string path = unitPath("/var/sim/board.bin");
  // Creates the parent folders in turn: "/a/b/board.bin" makes "/a", then "/a/b". The result is
  // ignored because a folder may exist already.
  for (size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; ++pos) {
    mkdir(path.substr(0, pos).c_str(), 0755);
  }
  const UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) return nullptr;
  struct stat st {};
  // Only a short file is grown, with zero bytes, so state written by other processes survives.
  if (fstat(fd.get(), &st) == 0 && static_cast<size_t>(st.st_size) < kFileBytes &&
      ftruncate(fd.get(), static_cast<off_t>(kFileBytes)) != 0)
    return nullptr;
  void* p = mmap(nullptr, kFileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) return nullptr;
  base_ = static_cast<uint8_t*>(p);
  return base_;
}

std::span<uint8_t> SimPortIO::registers() {
  std::lock_guard<std::mutex> lock(mutex_);
  uint8_t* b = map();
  return b ? std::span<uint8_t>(b, kPortBytes) : std::span<uint8_t>();
}

std::span<uint8_t> SimPortIO::sharedArea() {
  std::lock_guard<std::mutex> lock(mutex_);
  uint8_t* b = map();
  return b ? std::span<uint8_t>(b + kPortBytes, kSharedBytes) : std::span<uint8_t>();
}

int SimPortIO::enable() {
  // Recorded before the checks, so a refused request shows in the log too.
  recordAction("iopl 3");
  if ((SimPanel::config().faults & SimPanel::kNoPortAccess) != 0) return -EPERM;
  struct stat st {};
  if (lstat(unitPath(SimPanel::kNoPortAccessPath).c_str(), &st) == 0) return -EPERM;
  return 0;
}

void SimPortIO::attach(uint16_t firstPort, uint16_t count, SimPortDevice& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  claims_.push_back({firstPort, count, &device});
}

void SimPortIO::detach(SimPortDevice& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(claims_, [&](const Claim& c) { return c.device == &device; });
}

SimPortDevice* SimPortIO::deviceFor(uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!boardDevicesAttached_) {
    boardDevicesAttached_ = true;
    for (uint16_t base : SimFrontPanel::kBases) {
      claims_.insert(claims_.begin(), {base, SimFrontPanel::kPortsPerBase, &simFrontPanel()});
    }
  }
  // Searched from the newest claim back; the board's own claims were put at the front and so lose
  // to the others. A claim of 4 ports from 0x0A00 takes 0x0A00 to 0x0A03.
  for (auto it = claims_.rbegin(); it != claims_.rend(); ++it) {
    if (port >= it->first && port - it->first < it->count) return it->device;
  }
  return nullptr;
}

uint8_t SimPortIO::in8(uint16_t port) {
  if (SimPortDevice* device = deviceFor(port)) return device->read(port);
  std::span<uint8_t> regs = registers();
  return regs.empty() ? 0xff : regs[port];
}

void SimPortIO::out8(uint16_t port, uint8_t value) {
  if (SimPortDevice* device = deviceFor(port)) {
    device->write(port, value);
    return;
  }
  std::span<uint8_t> regs = registers();
  if (!regs.empty()) regs[port] = value;
  if (port == kIoDelayPort) return;
  char line[32];
  std::snprintf(line, sizeof line, "outb 0x%04x 0x%02x", port, value);
  recordAction(line);
}

uint16_t SimPortIO::in16(uint16_t port) {
  // Little-endian: 0x34 at port and 0x12 at the next one give 0x1234. Port 0xFFFF takes its high
  // byte from port 0.
  return static_cast<uint16_t>(in8(port) | in8(static_cast<uint16_t>(port + 1)) << 8);
}

void SimPortIO::out16(uint16_t port, uint16_t value) {
  out8(port, static_cast<uint8_t>(value));
  out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

SimPortIO& simPortIO() {
  static SimPortIO instance;
  return instance;
}

}  // namespace platform
