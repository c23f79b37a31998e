// Queries and changes of the machine's network interfaces.
//
// On the simulated board a change ("ifmtu eth0 1500") is recorded in the action log and
// never performed; queries read the real interface, which harms nothing.
#pragma once

#include <string>

namespace platform {

class NetInterfaces {
 public:
  virtual ~NetInterfaces() = default;
  // The interface's MTU, or -errno (-EINVAL for a name the kernel could not have).
  virtual int mtu(const std::string& name) = 0;
  // 0, or -errno.
  [[nodiscard]] virtual int setMtu(const std::string& name, int mtu) = 0;
};

NetInterfaces& netInterfaces();

// A name the kernel accepts for an interface: 1 to 15 characters, no '/', ':' or blank.
bool isValidInterfaceName(const std::string& name);

// The real MTU query, shared by both boards.
int queryInterfaceMtu(const std::string& name);

}  // namespace platform
