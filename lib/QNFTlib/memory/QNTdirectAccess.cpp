/*
 * Manages one mapped window: open sets descriptor, mapping and size, and closeWith releases and
 * clears them. Block accesses go through check, and the value accessors through read and write, so
 * one bounds rule covers them. After an access out of range, later ones give the not-open code
 * until open succeeds again.
 */
#include "QNTdirectAccess.h"

#include <cstring>

#include "QNTmemoryErrors.h"
#include "platform/directaccess/DirectAccess.h"

const std::string& QNTdirectAccess::devicePath() {
  static const std::string path = "/dev/directaccess0";
  return path;
}

// The result of open is dropped here, so callers ask isOpen before using the window.
QNTdirectAccess::QNTdirectAccess(uint32_t address, uint32_t size) { open(address, size); }

QNTdirectAccess::~QNTdirectAccess() { close(); }

int QNTdirectAccess::fail(int code) {
  // Releases whatever open had got so far and keeps the code readable through status.
  closeWith(code);
  return code;
}

int QNTdirectAccess::open(uint32_t address, uint32_t size) {
  close();
  if (size == 0) return kDirectSizeZero;
  platform::DirectAccess& device = platform::directAccess();
  fd_ = device.open(devicePath());
  if (fd_ < 0) {
    fd_ = -1;
    status_ = kDirectNotOpen;
    return kDirectNotOpen;
  }
  // Start and size are set on the descriptor before map is called; a refusal closes the descriptor
  // again.
  if (!device.request(fd_, platform::DirectAccess::kSetStart, address))
    return fail(kDirectStartRefused);
  if (!device.request(fd_, platform::DirectAccess::kSetSize, size)) return fail(kDirectSizeRefused);
  mapping_ = device.map(fd_, size);
  if (mapping_ == nullptr) return fail(kDirectCannotMap);
  address_ = address;
  size_ = size;
  status_ = 0;
  return 0;
}

void QNTdirectAccess::closeWith(int code) {
  platform::DirectAccess& device = platform::directAccess();
  // Unmapping needs size_, so the fields are cleared only afterwards. On a closed window just the
  // status changes.
  if (mapping_ != nullptr) device.unmap(mapping_, size_);
  if (fd_ >= 0) device.close(fd_);
  fd_ = -1;
  address_ = 0;
  size_ = 0;
  mapping_ = nullptr;
  status_ = code;
}

// In a 16-byte window a length of 4 is accepted at offset 11 but refused at 12. Testing the length
// against the size first keeps the subtraction from going below zero.
int QNTdirectAccess::check(int32_t offset, int32_t length) {
  if (mapping_ == nullptr) return kDirectNotOpen;
  // offset + length < size, compared so that no sum can wrap.
  if (offset < 0 || length < 0 || static_cast<uint32_t>(length) >= size_ ||
      static_cast<uint32_t>(offset) >= size_ - static_cast<uint32_t>(length))
    return fail(kDirectOutOfRange);
  return 0;
}

int QNTdirectAccess::read(int32_t offset, int32_t length, void* destination) {
  const int checked = check(offset, length);
  // On an error the destination stays untouched.
  if (checked == 0) std::memcpy(destination, mapping_ + offset, static_cast<size_t>(length));
  return checked;
}

int QNTdirectAccess::write(int32_t offset, int32_t length, const void* source) {
  const int checked = check(offset, length);
  if (checked == 0) std::memcpy(mapping_ + offset, source, static_cast<size_t>(length));
  return checked;
}

int QNTdirectAccess::writeRead(int32_t offset, int32_t length, void* buffer) {
  const int checked = check(offset, length);
  if (checked != 0) return checked;
  std::memcpy(mapping_ + offset, buffer, static_cast<size_t>(length));
  // Overwrites the caller's data, so a caller who wants to compare must keep a copy.
  std::memcpy(buffer, mapping_ + offset, static_cast<size_t>(length));
  return 0;
}

namespace {
template <typename T>
int64_t readValue(QNTdirectAccess& window, int32_t offset) {
  T value = 0;
  const int result = window.read(offset, sizeof(T), &value);
  // T is unsigned and widened to 64 bits, so 0xFFFFFFFF comes back as 4294967295 and cannot be
  // mistaken for a negative code.
  return result != 0 ? result : static_cast<int64_t>(value);
}
}  // namespace

int64_t QNTdirectAccess::readU8(int32_t offset) { return readValue<uint8_t>(*this, offset); }
int64_t QNTdirectAccess::readU16(int32_t offset) { return readValue<uint16_t>(*this, offset); }
int64_t QNTdirectAccess::readU32(int32_t offset) { return readValue<uint32_t>(*this, offset); }
// In a 16-byte window the highest offset accepted is 14 here, 13 for writeU16 and 11 for writeU32.
int QNTdirectAccess::writeU8(int32_t offset, uint8_t value) {
  return write(offset, sizeof value, &value);
}
int QNTdirectAccess::writeU16(int32_t offset, uint16_t value) {
  return write(offset, sizeof value, &value);
}
int QNTdirectAccess::writeU32(int32_t offset, uint32_t value) {
  return write(offset, sizeof value, &value);
}
