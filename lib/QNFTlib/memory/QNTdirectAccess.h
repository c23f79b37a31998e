// A window onto a range of physical memory that the direct-access device maps into the
// process, with bounds-checked byte, 16-bit, 32-bit and block access in host byte order.
// An access outside the window closes it. Not for ordinary files: see QNTmemfile.
#pragma once

#include <cstdint>
#include <string>

class QNTdirectAccess {
 public:
  QNTdirectAccess(uint32_t address, uint32_t size);
  ~QNTdirectAccess();
  QNTdirectAccess(const QNTdirectAccess&) = delete;
  QNTdirectAccess& operator=(const QNTdirectAccess&) = delete;

  // The unit path of the access device.
  static const std::string& devicePath();

  // 0 or a code of QNTmemoryErrors.h; an open window is closed first.
  int open(uint32_t address, uint32_t size);
  void close() { closeWith(0); }
  void closeWith(int code);

  // 0 or an error code. A range must end before the window's last byte.
  int read(int32_t offset, int32_t length, void* destination);
  int write(int32_t offset, int32_t length, const void* source);
  // Copies buffer into the window, then the same window bytes back into buffer.
  int writeRead(int32_t offset, int32_t length, void* buffer);
  // The value at the offset, or a (negative) error code.
  int64_t readU8(int32_t offset);
  int64_t readU16(int32_t offset);
  int64_t readU32(int32_t offset);
  int writeU8(int32_t offset, uint8_t value);
  int writeU16(int32_t offset, uint16_t value);
  int writeU32(int32_t offset, uint32_t value);

  int status() const { return status_; }
  bool isOpen() const { return mapping_ != nullptr; }
  uint32_t address() const { return address_; }
  uint32_t size() const { return size_; }

 private:
  // 0 when the range lies inside the window; otherwise the window is closed and the
  // code returned.
  int check(int32_t offset, int32_t length);
  int fail(int code);

  int fd_ = -1;
  int status_ = 0;
  uint32_t address_ = 0;
  uint32_t size_ = 0;
  uint8_t* mapping_ = nullptr;
};
