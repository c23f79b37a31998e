// A file mapped into memory: opened for reading, writing or both, sized to the mapped
// length when written, mapped shared. Failures are reported through perror with the
// word of the failing call ("open", "lseek", "write", "mmap").
#pragma once

#include <cstddef>
#include <sys/types.h>

class CMappedFile {
 public:
  CMappedFile() = default;
  ~CMappedFile() { close(); }
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  // mode "w": write, created and truncated; "r": read; "wr" or "rw": both, created and
  // truncated; any other mode maps the descriptor already held, for reading. A mode
  // that writes first makes the file length bytes long. Maps length bytes (the stored
  // length when 0) and returns the address, or nullptr. A failure while sizing also
  // closes the object; after a failed mapping the descriptor stays open.
  void* open(const char* path, const char* mode, size_t length);
  // Unmaps the region when there is one; closes the descriptor when it is above 0.
  void close();
  // Sets the whole mapped region to zero bytes.
  void clear();
  // Pass a block to or from the descriptor unchanged.
  ssize_t write(const void* data, size_t n);
  ssize_t read(void* data, size_t n);

  int fd() const { return fd_; }
  size_t length() const { return length_; }
  void* address() const { return address_; }

 private:
  int fd_ = -1;
  size_t length_ = 0;
  void* address_ = nullptr;
};
