/*
 * Ties one descriptor to one shared mapping. open chooses flags and protection from the mode,
 * brings a written file to its length, drops the earlier mapping and makes the new one; clear
 * works on the mapped bytes, while read and write go through the descriptor and its file offset.
 */
#include "app/tracestore/server/CMappedFile.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

void* CMappedFile::open(const char* path, const char* mode, size_t length) {
  int prot = PROT_READ;
  bool writes = false;
  // Stays -1 for a mode that opens nothing, so the descriptor already held is used again.
  int flags = -1;
  if (std::strcmp(mode, "w") == 0) {
    // A shared mapping needs a descriptor open for reading, even to write only.
    flags = O_RDWR | O_CREAT | O_TRUNC;
    prot = PROT_WRITE;
    writes = true;
  } else if (std::strcmp(mode, "r") == 0) {
    flags = O_RDONLY;
  } else if (std::strcmp(mode, "wr") == 0 || std::strcmp(mode, "rw") == 0) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
    prot = PROT_READ | PROT_WRITE;
    writes = true;
  }
  if (flags != -1) {
    if (fd_ >= 0) close();
    fd_ = ::open(path, flags | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      std::perror("open");
      return nullptr;
    }
  }
  if (writes) {
    // One byte written at the last offset sets the file size: length 4096 puts a zero at 4095.
    // Touching mapped pages beyond the end of a file raises SIGBUS. Length 0 is refused first, as
    // length - 1 would wrap.
    if (length == 0 || lseek(fd_, static_cast<off_t>(length - 1), SEEK_SET) < 0) {
      std::perror("lseek");
      close();
      return nullptr;
    }
    const char zero = 0;
    if (::write(fd_, &zero, 1) != 1) {
      std::perror("write");
      close();
      return nullptr;
    }
    if (lseek(fd_, 0, SEEK_SET) < 0) {
      std::perror("lseek");
      close();
      return nullptr;
    }
  }
  if (address_ != nullptr) {
    // length_ still describes the old mapping here, so it may change only after this call.
    munmap(address_, length_);
    address_ = nullptr;
  }
  if (length != 0) length_ = length;
  void* mapped = mmap(nullptr, length_, prot, MAP_SHARED, fd_, 0);
  if (mapped == MAP_FAILED) {
    std::perror("mmap");
    return nullptr;
  }
  address_ = mapped;
  return address_;
}

void CMappedFile::close() {
  if (address_ != nullptr) {
    munmap(address_, length_);
    address_ = nullptr;
  }
  if (fd_ > 0) ::close(fd_);
  fd_ = -1;
}

void CMappedFile::clear() {
  if (address_ != nullptr) std::memset(address_, 0, length_);
}

ssize_t CMappedFile::write(const void* data, size_t n) { return ::write(fd_, data, n); }

ssize_t CMappedFile::read(void* data, size_t n) { return ::read(fd_, data, n); }
