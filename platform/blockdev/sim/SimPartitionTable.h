// The partition table of a simulated flash device, read from its image as the kernel
// reads an MBR: the four primary entries and, inside an extended partition, the chain
// of extended boot records that lists the logical partitions (numbered from 5).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

struct SimPartition {
  int number = 0;      // 1..4 primary (an extended one included), 5.. logical
  uint64_t start = 0;  // bytes from the beginning of the device
  uint64_t length = 0;
};

constexpr uint64_t kSimSectorSize = 512;

// Reads the kSimSectorSize bytes of one sector (counted from 0) into bytes: false when
// the sector cannot be read.
using SimSectorReader = std::function<bool(uint64_t sector, uint8_t* bytes)>;

// The partitions in the order of their numbers. A damaged table lists nothing: no
// signature, an entry that runs past the device, a chain that loops or leaves its
// extended partition. A device without a table lists nothing either.
std::vector<SimPartition> readSimPartitionTable(int fd, uint64_t deviceSize);
// The same over sectors that readSector gives, of a device or an image of deviceSize bytes.
std::vector<SimPartition> readSimPartitionTable(const SimSectorReader& readSector,
                                                uint64_t deviceSize);

}  // namespace platform
