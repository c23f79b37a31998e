// The unit's direct-access driver, reached through its device file.
#pragma once

#include "platform/directaccess/DirectAccess.h"

namespace platform {

class UnitDirectAccess : public DirectAccess {
 public:
  int open(const std::string& unitPath) override;
  bool request(int fd, unsigned long request, uint32_t value) override;
  uint8_t* map(int fd, uint32_t size) override;
  void unmap(uint8_t* mapping, uint32_t size) override;
  void close(int fd) override;
};

}  // namespace platform
