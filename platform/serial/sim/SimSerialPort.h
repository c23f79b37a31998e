// Serial devices of the simulated board: links under the unit root to pseudo-terminals.
#pragma once

#include <sys/types.h>

#include "platform/serial/SerialPort.h"

namespace platform {

class SimSerialPort : public SerialPort {
 public:
  int open(std::string_view unitPath) override;
  // A pseudo-terminal's own side (the side a program opens): a character device of the
  // Unix 98 terminal slaves.
  static bool isPseudoTerminal(dev_t device);
};

}  // namespace platform
