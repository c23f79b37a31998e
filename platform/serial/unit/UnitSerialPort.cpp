/*
 * Opens the given path, copied first because open needs a terminated string.
 */
#include "platform/serial/unit/UnitSerialPort.h"

#include <fcntl.h>
#include <string>

namespace platform {

int UnitSerialPort::open(std::string_view unitPath) {
  return ::open(std::string(unitPath).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

}  // namespace platform
