/*
 * Passes each operation straight to the device file and keeps no state, so the selected range
 * lives behind the descriptor and the caller must hand unmap the same size it gave map.
 */
#include "platform/directaccess/unit/UnitDirectAccess.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/board/Board.h"

namespace platform {

int UnitDirectAccess::open(const std::string& unitPath) {
  return ::open(platform::unitPath(unitPath).c_str(), O_RDWR | O_CLOEXEC);
}

bool UnitDirectAccess::request(int fd, unsigned long request, uint32_t value) {
  // The request takes a pointer to the value, not the value itself.
  return ioctl(fd, request, &value) >= 0;
}

uint8_t* UnitDirectAccess::map(int fd, uint32_t size) {
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
}

void UnitDirectAccess::unmap(uint8_t* mapping, uint32_t size) { munmap(mapping, size); }

void UnitDirectAccess::close(int fd) { ::close(fd); }

}  // namespace platform
