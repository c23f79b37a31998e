// The simulated board's interface control: simulated interface state and EEPROM files
// under the unit root, every change recorded; real reads where nothing is simulated.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/netif/NetControl.h"

namespace platform {

class SimNetControl : public NetControl {
 public:
  [[nodiscard]] int request(int fd, unsigned long code, ifreq& record) override;

 private:
  using State = std::map<std::string, uint32_t>;

  static State load(const std::string& name);
  [[nodiscard]] static int store(const std::string& name, const State& state);
  static int readField(int fd, unsigned long code, ifreq& record, const std::string& name,
                       const char* field);
  static int writeField(ifreq& record, const std::string& name, const char* field);
  [[nodiscard]] static int ethtool(int fd, ifreq& record, const std::string& name);
  [[nodiscard]] static int eeprom(ifreq& record, const std::string& name, bool write);
};

}  // namespace platform
