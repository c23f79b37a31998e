// The unit's serial device files, opened as they are.
#pragma once

#include "platform/serial/SerialPort.h"

namespace platform {

class UnitSerialPort : public SerialPort {
 public:
  int open(std::string_view unitPath) override;
};

}  // namespace platform
