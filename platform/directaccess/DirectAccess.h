// The direct-access device: a driver that maps a chosen range of physical memory into
// the process. Two requests select the range (its start address, then its size), and a
// mapping at offset 0 of the device then covers exactly that range.
//
// On the unit this is the device file itself (open, ioctl, mmap). On the simulated board
// the device is a plain file under the unit root that stands for physical memory from
// address 0: the requests are accepted only within the file, and the mapping is the
// file's bytes from the start address on. Never /dev/mem.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class DirectAccess {
 public:
  static constexpr unsigned long kSetStart = 0x40106B05;
  static constexpr unsigned long kSetSize = 0x40106B07;

  virtual ~DirectAccess() = default;
  // The descriptor of the device at the unit path, opened read-write; -1 on failure.
  virtual int open(const std::string& unitPath) = 0;
  // kSetStart or kSetSize with its 32-bit value; false when the device refuses it.
  virtual bool request(int fd, unsigned long request, uint32_t value) = 0;
  // size bytes of the selected range, readable and writable, shared; null on failure.
  virtual uint8_t* map(int fd, uint32_t size) = 0;
  virtual void unmap(uint8_t* mapping, uint32_t size) = 0;
  virtual void close(int fd) = 0;
};

DirectAccess& directAccess();

}  // namespace platform
