/*
 * Chooses the serial port by board on each call; both candidates are built on the first call.
 */
#include "platform/serial/SerialPort.h"

#include "platform/board/Board.h"
#include "platform/serial/sim/SimSerialPort.h"
#include "platform/serial/unit/UnitSerialPort.h"

namespace platform {

SerialPort& serialPort() {
  static UnitSerialPort unitPort;
  static SimSerialPort simPort;
  if (board() == Board::unit) return unitPort;
  return simPort;
}

}  // namespace platform
