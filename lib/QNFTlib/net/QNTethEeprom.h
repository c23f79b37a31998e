// The EEPROM behind an Ethernet controller, through the Ethernet-tool requests of the
// platform's interface control: raw bytes, the unit's MAC address and the short
// identity string the unit keeps there. Not for the interface's settings (QNTnetIfc).
// One object belongs to one thread.
//
// Results: 0 (or a length); -1 not open or a bad argument; -2 the range runs past
// the EEPROM; -3 the driver refused the request.
#pragma once

#include <cstdint>
#include <net/if.h>

class QNTprint;

namespace platform {
class NetControl;
}

class QNTethEeprom {
 public:
  static constexpr int kNotOpened = -1;  // size() states
  static constexpr int kNoSocket = -2;
  static constexpr int kNoDriverInfo = -3;
  static constexpr int kIdStringMax = 14;   // characters, without the NUL
  static constexpr int kIdBufferSize = 17;  // what readIdString may write

  // The board's interface control.
  QNTethEeprom();
  explicit QNTethEeprom(platform::NetControl& control) : control_(&control) {}
  QNTethEeprom(const QNTethEeprom&) = delete;
  QNTethEeprom& operator=(const QNTethEeprom&) = delete;
  ~QNTethEeprom() { close(); }

  // Asks the driver for the EEPROM size; size() tells the outcome.
  void open(const char* interfaceName);
  void close();

  int readBytes(int offset, int n, uint8_t* buffer);
  // magic: the controller driver's own value, without which it refuses writes.
  int writeBytes(int offset, int n, const uint8_t* data, uint32_t magic);
  // Six bytes, first byte lowest, or a negative code.
  int64_t readMac(int offset);
  int writeMac(int offset, uint64_t value, uint32_t magic);
  // Null or empty: removes the string. More than 14 characters: -4, nothing written.
  int writeIdString(const char* text, uint32_t magic);
  // Into a buffer of kIdBufferSize bytes: the text's length, or a negative code (-9 for
  // a string area longer than 8 words).
  int readIdString(char* buffer);
  // The whole EEPROM as a hex dump (display addresses from 0) after the line "<size>
  // bytes in EEPROM:"; the size or read error as a line of its own instead. The size,
  // or the negative code that was printed.
  int dump(QNTprint& out);

  int size() const { return size_; }
  int descriptor() const { return descriptor_; }

 private:
  // The range check shared by reads and writes: 0, -1 or -2.
  int checkRange(int offset, int n, const void* bytes) const;
  int transfer(uint32_t command, int offset, int n, uint8_t* bytes, uint32_t magic);

  platform::NetControl* control_;
  int descriptor_ = -1;
  int size_ = kNotOpened;
  ifreq record_{};
};
