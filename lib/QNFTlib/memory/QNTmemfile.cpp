/*
 * Maps a regular file read-only and hands out its bytes by pointer and size. open first closes,
 * then checks the path before and after opening it, and sets the fields only once it has
 * succeeded, so a failure leaves the object closed. close undoes both the mapping and the
 * descriptor.
 */
#include "QNFTlib/memory/QNTmemfile.h"

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QNFTlib/memory/QNTmemoryErrors.h"
#include "platform/board/Board.h"

namespace {

// Gives an open empty file a non-null address, which isOpen depends on.
const uint8_t kZeroByte = 0;

}  // namespace

int QNTmemfile::open(const char* path) {
  close();
  if (path == nullptr || path[0] == 0) return kMemNoPath;
  const std::string real = platform::unitPath(path);
  struct stat st {};
  if (lstat(real.c_str(), &st) != 0) return kMemNoStatus;
  if (!S_ISREG(st.st_mode)) return kMemNotRegularFile;
  if (st.st_size == 0) {
    data_ = &kZeroByte;
    return 0;
  }
  // O_NOFOLLOW and the second look at the opened file: a link put in its place after
  // the first look is refused as well.
  const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return kMemCannotOpen;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return kMemCannotOpen;
  }
  // The size comes from the opened file, as the file may have changed since the first look.
  const auto size = static_cast<uint64_t>(opened.st_size);
  if (size == 0) {
    ::close(fd);
    data_ = &kZeroByte;
    return 0;
  }
  void* mapping = QNFfitsInAddressSpace(size)
                      ? mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0)
                      : MAP_FAILED;
  if (mapping == MAP_FAILED) {
    ::close(fd);
    return kMemCannotMap;
  }
  fd_ = fd;
  size_ = size;
  mapping_ = mapping;
  data_ = static_cast<const uint8_t*>(mapping);
  return 0;
}

void QNTmemfile::close() {
  // An empty file never sets fd_, so kZeroByte is not unmapped.
  if (fd_ >= 0) {
    munmap(mapping_, static_cast<size_t>(size_));
    ::close(fd_);
  }
  fd_ = -1;
  size_ = 0;
  mapping_ = nullptr;
  data_ = nullptr;
}
