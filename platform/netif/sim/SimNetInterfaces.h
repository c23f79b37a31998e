// The simulated board's network interfaces: real queries, recorded changes.
#pragma once

#include "platform/netif/NetInterfaces.h"

namespace platform {

class SimNetInterfaces : public NetInterfaces {
 public:
  int mtu(const std::string& name) override;
  [[nodiscard]] int setMtu(const std::string& name, int mtu) override;
};

}  // namespace platform
