// The simulated direct-access device: a file under the unit root whose bytes stand for
// physical memory from address 0. A start or size that reaches beyond the file is
// refused, as the driver refuses ranges it does not allow.
#pragma once

#include <map>
#include <mutex>

#include "platform/directaccess/DirectAccess.h"

namespace platform {

class SimDirectAccess : public DirectAccess {
 public:
  int open(const std::string& unitPath) override;
  bool request(int fd, unsigned long request, uint32_t value) override;
  uint8_t* map(int fd, uint32_t size) override;
  void unmap(uint8_t* mapping, uint32_t size) override;
  void close(int fd) override;

 private:
  struct Range {
    uint64_t start = 0;
    uint64_t size = 0;
  };
  struct Mapping {
    void* base;
    size_t length;
  };

  std::mutex lock_;
  std::map<int, Range> ranges_;
  std::map<uint8_t*, Mapping> mappings_;
};

}  // namespace platform
