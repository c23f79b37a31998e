// The unit's network interfaces: real queries and real changes.
#pragma once

#include "platform/netif/NetInterfaces.h"

namespace platform {

class UnitNetInterfaces : public NetInterfaces {
 public:
  int mtu(const std::string& name) override;
  [[nodiscard]] int setMtu(const std::string& name, int mtu) override;
};

}  // namespace platform
