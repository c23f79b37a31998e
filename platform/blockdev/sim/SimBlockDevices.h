// The simulated board's flash: image files under the unit root.
#pragma once

#include "platform/blockdev/BlockDevices.h"

namespace platform {

class SimBlockDevices : public BlockDevices {
 public:
  [[nodiscard]] int open(const std::string& device, bool writable) override;
  PartitionReread rereadPartitions(const std::string& device) override;
};

}  // namespace platform
