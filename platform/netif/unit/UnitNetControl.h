// The unit's interface control: every request goes to the kernel.
#pragma once

#include "platform/netif/NetControl.h"

namespace platform {

class UnitNetControl : public NetControl {
 public:
  int request(int fd, unsigned long code, ifreq& record) override;
};

}  // namespace platform
