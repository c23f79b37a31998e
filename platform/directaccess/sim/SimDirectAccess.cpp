/*
 * Keeps a start and size for each descriptor and turns them into shared file mappings. Calls go
 * open, start, size, map: a descriptor not opened here is refused, and map needs a size set after
 * the latest start. One mutex guards both tables.
 */
#include "platform/directaccess/sim/SimDirectAccess.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/board/Board.h"

namespace platform {

namespace {
// Anything but a regular file counts as 0 bytes, so every start is then refused.
uint64_t fileSize(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}
}  // namespace

int SimDirectAccess::open(const std::string& unitPath) {
  // The qualifier is needed because the parameter hides the function of the same name.
  const int fd = ::open(platform::unitPath(unitPath).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  std::lock_guard<std::mutex> guard(lock_);
  ranges_[fd] = Range{};
  return fd;
}

bool SimDirectAccess::request(int fd, unsigned long request, uint32_t value) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = ranges_.find(fd);
  if (found == ranges_.end()) return false;
  const uint64_t length = fileSize(fd);
  Range& range = found->second;
  if (request == kSetStart) {
    if (value >= length) return false;
    range.start = value;
    // The old size was checked against the old start, so it must be set again before map succeeds.
    range.size = 0;
    return true;
  }
  if (request == kSetSize) {
    if (value == 0 || value > length - range.start) return false;
    range.size = value;
    return true;
  }
  return false;
}

uint8_t* SimDirectAccess::map(int fd, uint32_t size) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = ranges_.find(fd);
  if (found == ranges_.end() || size == 0 || size > found->second.size) return nullptr;
  // mmap wants a page-aligned offset: map from the page that holds the start.
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages and start 5000, offset is 4096 and the caller's pointer lies 904 bytes
  // into the mapping.
  const uint64_t offset = found->second.start / page * page;
  const size_t length = static_cast<size_t>(found->second.start - offset + size);
  void* base =
      mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(offset));
  if (base == MAP_FAILED) return nullptr;
  uint8_t* window = static_cast<uint8_t*>(base) + (found->second.start - offset);
  // munmap needs the page-aligned base and full length, which the caller never sees.
  mappings_[window] = Mapping{base, length};
  return window;
}

void SimDirectAccess::unmap(uint8_t* mapping, uint32_t) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = mappings_.find(mapping);
  if (found == mappings_.end()) return;
  munmap(found->second.base, found->second.length);
  mappings_.erase(found);
}

void SimDirectAccess::close(int fd) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Erased before the close: once closed, the number can be reused by another thread's open,
    // whose new range would be lost.
    ranges_.erase(fd);
  }
  ::close(fd);
}

}  // namespace platform
