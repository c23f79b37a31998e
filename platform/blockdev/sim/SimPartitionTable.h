// The partition table of a simulated flash device, read from its image as the kernel
// reads an MBR: the four primary entries and, inside an extended partition, the chain
// of extended boot records that lists the logical partitions (numbered from 5).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct SimPartition {
  int number = 0;      // 1..4 primary (an extended one included), 5.. logical
  uint64_t start = 0;  // bytes from the beginning of the device
  uint64_t length = 0;
};

constexpr uint64_t kSimSectorSize = 512;

// The partitions in the order of their numbers. A damaged table lists nothing: no
// signature, an entry that runs past the device, a chain that loops or leaves its
// extended partition. A device without a table lists nothing either.
std::vector<SimPartition> readSimPartitionTable(int fd, uint64_t deviceSize);

}  // namespace platform
