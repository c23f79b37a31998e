// The unit's block devices, opened and re-read for real.
#pragma once

#include "platform/blockdev/BlockDevices.h"

namespace platform {

class UnitBlockDevices : public BlockDevices {
 public:
  int open(const std::string& device, bool writable) override;
  PartitionReread rereadPartitions(const std::string& device) override;
};

}  // namespace platform
