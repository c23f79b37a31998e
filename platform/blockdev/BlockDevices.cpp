/*
 * Picks the block devices by board and lists the partition numbers of an image through the
 * simulated board's table reader.
 */
#include "platform/blockdev/BlockDevices.h"

#include "platform/blockdev/sim/SimBlockDevices.h"
#include "platform/blockdev/sim/SimPartitionTable.h"
#include "platform/blockdev/unit/UnitBlockDevices.h"
#include "platform/board/Board.h"

namespace platform {

BlockDevices& blockDevices() {
  static UnitBlockDevices unitDevices;
  static SimBlockDevices simDevices;
  if (board() == Board::unit) return unitDevices;
  return simDevices;
}

std::vector<int> imagePartitionNumbers(
    const std::function<bool(uint64_t sector, uint8_t* bytes)>& readSector, uint64_t imageSize) {
  // The caller's reader fills a buffer that the table reader sizes by its own constant, so the two
  // must agree.
  static_assert(kPartitionSectorSize == kSimSectorSize, "one sector size");
  std::vector<int> numbers;
  for (const SimPartition& p : readSimPartitionTable(readSector, imageSize))
    numbers.push_back(p.number);
  return numbers;
}

}  // namespace platform
