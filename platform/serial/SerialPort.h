// The unit's serial devices (the USB serial adapters, "/dev/ttyUSB0" to "/dev/ttyUSB9"):
// opening one for reading and writing. What is done with the descriptor afterwards
// (terminal settings, reads, writes) is the caller's.
//
// On the unit the path is the device file itself. On the simulated board the path maps
// under the unit root, and only a pseudo-terminal is opened there (a link to one, made by
// a test's loop harness): a serial port of the machine, the null device or any other file
// is refused without being opened.
#pragma once

#include <string_view>

namespace platform {

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // A blocking read-write descriptor of the device at the unit path (close-on-exec, not
  // the controlling terminal); -1 with errno on failure.
  virtual int open(std::string_view unitPath) = 0;
};

SerialPort& serialPort();

}  // namespace platform
