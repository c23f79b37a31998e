// The two display controllers a simulated panel may carry, as byte-stream models that
// draw into SimPanel's image: the column/row addressed one of identification byte 0x3C
// and the windowed one of 0x3D. Only the commands that change what the panel shows
// are modelled (addresses, RAM writes, display on/off, all pixels lit, contrast);
// every other command and its arguments are accepted and dropped.
#pragma once

#include <cstdint>

namespace platform {

class SimOledController {
 public:
  explicit SimOledController(uint8_t controllerId) : id_(controllerId) {}

  void command(uint8_t byte);
  void data(uint8_t byte);
  void reset(uint8_t controllerId);

 private:
  void commandTOD(uint8_t byte);
  void dataTOD(uint8_t byte);
  void commandOEL(uint8_t byte);
  void dataOEL(uint8_t byte);
  void argumentOEL(uint8_t byte);

  uint8_t id_;
  // Column/row controller: the command waiting for its second byte, the byte column
  // (two pixels) and the row of the next data byte.
  uint8_t pending_ = 0;
  int column_ = 0;
  int row_ = 0;
  // Windowed controller: the last command, its arguments so far, the window and the
  // write position (column address of four pixels, byte within it, row).
  uint8_t lastCommand_ = 0;
  uint8_t args_[2] = {};
  int argCount_ = 0;
  int colStart_ = 0, colEnd_ = 127, rowStart_ = 0, rowEnd_ = 127;
  int curCol_ = 0, curByte_ = 0, curRow_ = 0;
};

}  // namespace platform
