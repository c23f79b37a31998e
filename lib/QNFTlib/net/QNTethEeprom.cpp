/*
 * Reads and writes the EEPROM of a network interface through Ethernet-tool requests on a socket.
 * open must come first: it obtains the socket, puts the interface name into record_ and learns the
 * EEPROM's size from the driver. Every later access passes checkRange and then transfer, which
 * reuse that descriptor, record and size. The MAC address, identification string and dump are
 * built on the byte reads and writes.
 */
#include "QNFTlib/net/QNTethEeprom.h"

#include <cstring>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "QNFTlib/files/QNThexDump.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"
#include "platform/netif/NetControl.h"

namespace {

constexpr int kPointerOffset = 16;  // length and start of the string area, in words
constexpr int kStringOffset = 32;
constexpr uint8_t kStringWords = 8;
constexpr uint8_t kStringStartWord = kStringOffset / 2;
constexpr int kMacBytes = 6;

}  // namespace

QNTethEeprom::QNTethEeprom() : control_(&platform::netControl()) {}

void QNTethEeprom::open(const char* interfaceName) {
  close();
  // Set before anything can fail; after a failure size_ holds the reason, which dump prints and
  // returns.
  size_ = kNotOpened;
  if (interfaceName == nullptr || interfaceName[0] == '\0') return;
  descriptor_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor_ < 0) {
    size_ = kNoSocket;
    return;
  }
  std::memset(&record_, 0, sizeof record_);
  // At most IFNAMSIZ - 1 characters are copied into the zeroed record, so the name keeps its NUL.
  std::memcpy(record_.ifr_name, interfaceName, strnlen(interfaceName, IFNAMSIZ - 1));
  record_.ifr_addr.sa_family = AF_INET;
  ethtool_drvinfo info{};
  info.cmd = ETHTOOL_GDRVINFO;
  // info lives only during this call; transfer points ifr_data at its own request before each use.
  record_.ifr_data = reinterpret_cast<char*>(&info);
  if (control_->request(descriptor_, SIOCETHTOOL, record_) < 0) {
    close();
    size_ = kNoDriverInfo;
    return;
  }
  size_ = static_cast<int>(info.eedump_len);
}

void QNTethEeprom::close() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  descriptor_ = -1;
}

int QNTethEeprom::checkRange(int offset, int n, const void* bytes) const {
  if (descriptor_ < 0 || n < 1 || offset < 0 || bytes == nullptr) return -1;
  // Added in 64 bits so that a large offset cannot overflow. With 64 bytes, offset 60 and n 4 just
  // fit, while n 5 gives -2.
  return static_cast<int64_t>(offset) + n > size_ ? -2 : 0;
}

// The Ethernet-tool request carries its data behind the header.
int QNTethEeprom::transfer(uint32_t command, int offset, int n, uint8_t* bytes, uint32_t magic) {
  // One block holds header and data, as the request passes a single pointer. Data is copied in
  // before a write and out only after a successful read, so a failed read leaves the caller's
  // bytes unchanged.
  std::vector<uint8_t> request(sizeof(ethtool_eeprom) + static_cast<size_t>(n));
  ethtool_eeprom header{};
  header.cmd = command;
  header.magic = magic;
  header.offset = static_cast<uint32_t>(offset);
  header.len = static_cast<uint32_t>(n);
  std::memcpy(request.data(), &header, sizeof header);
  if (command == ETHTOOL_SEEPROM)
    std::memcpy(request.data() + sizeof header, bytes, static_cast<size_t>(n));
  record_.ifr_data = reinterpret_cast<char*>(request.data());
  if (control_->request(descriptor_, SIOCETHTOOL, record_) < 0) return -3;
  if (command == ETHTOOL_GEEPROM)
    std::memcpy(bytes, request.data() + sizeof header, static_cast<size_t>(n));
  return 0;
}

int QNTethEeprom::readBytes(int offset, int n, uint8_t* buffer) {
  int result = checkRange(offset, n, buffer);
  return result < 0 ? result : transfer(ETHTOOL_GEEPROM, offset, n, buffer, 0);
}

int QNTethEeprom::writeBytes(int offset, int n, const uint8_t* data, uint32_t magic) {
  int result = checkRange(offset, n, data);
  // The cast is sound because transfer only reads from bytes for a write command.
  return result < 0 ? result
                    : transfer(ETHTOOL_SEEPROM, offset, n, const_cast<uint8_t*>(data), magic);
}

int64_t QNTethEeprom::readMac(int offset) {
  uint8_t bytes[kMacBytes];
  int result = readBytes(offset, kMacBytes, bytes);
  if (result < 0) return result;
  int64_t value = 0;
  // The lowest address holds the lowest byte: 00 11 22 33 44 55 gives 0x554433221100. Six bytes
  // never reach the sign bit, so a negative result is always an error code.
  for (int i = kMacBytes - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

int QNTethEeprom::writeMac(int offset, uint64_t value, uint32_t magic) {
  uint8_t bytes[kMacBytes];
  // The reverse of readMac; the upper 16 bits of value are ignored.
  for (int i = 0; i < kMacBytes; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return writeBytes(offset, kMacBytes, bytes, magic);
}

int QNTethEeprom::writeIdString(const char* text, uint32_t magic) {
  // Looking one character past the limit is enough to detect a text that is too long.
  const size_t length = text == nullptr ? 0 : strnlen(text, kIdStringMax + 1);
  if (length > kIdStringMax) return -4;
  if (length > 0) {
    // The string goes in with its NUL, and before the pointer, so if this write fails the pointer
    // is not touched.
    int result = writeBytes(kStringOffset, static_cast<int>(length) + 1,
                            reinterpret_cast<const uint8_t*>(text), magic);
    if (result < 0) return result;
  }
  // The length is always given as 8 words, however short the text; its NUL marks the real end. An
  // empty text only zeroes the pointer and leaves the old characters in place.
  const uint8_t pointer[2] = {length > 0 ? kStringWords : uint8_t{0},
                              length > 0 ? kStringStartWord : uint8_t{0}};
  return writeBytes(kPointerOffset, 2, pointer, magic);
}

// buffer needs room for 17 bytes: up to 8 words and the NUL added here.
int QNTethEeprom::readIdString(char* buffer) {
  if (buffer == nullptr) return -1;
  uint8_t pointer[2];
  int result = readBytes(kPointerOffset, 2, pointer);
  if (result < 0) return result;
  buffer[0] = '\0';
  // A length of 0 or 0xFF counts as no string and gives an empty text.
  if (pointer[0] == 0 || pointer[0] == 0xFF) return 0;
  if (pointer[0] > kStringWords) return -9;
  const int n = pointer[0] * 2;
  // Words become bytes: the pointer 8, 16 reads 16 bytes from offset 32. If that range cannot be
  // read, the result is an empty text and 0, not an error code.
  if (readBytes(pointer[1] * 2, n, reinterpret_cast<uint8_t*>(buffer)) < 0) {
    buffer[0] = '\0';
    return 0;
  }
  buffer[n] = '\0';
  return static_cast<int>(std::strlen(buffer));
}

int QNTethEeprom::dump(QNTprint& out) {
  // A reported size of 0 also ends here, so 0 is returned without a read.
  if (size_ < 1) {
    out << "Cannot get EEPROM size, error " << size_ << QNmNl;
    return size_;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size_));
  const int result = readBytes(0, size_, bytes.data());
  if (result < 0) {
    out << "Cannot read EEPROM data, error " << result << QNmNl;
    return result;
  }
  out << size_ << " bytes in EEPROM:" << QNmNl;
  QNThexDump(bytes.data(), 0).print(out, size_, 0);
  return size_;
}
