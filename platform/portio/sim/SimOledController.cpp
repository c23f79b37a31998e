/*
 * Interprets command and data bytes for the controller chosen by id_ and draws into SimPanel's
 * shared image. The two models differ in where arguments travel: one takes them as further command
 * bytes, the other as data bytes after the command. Bytes for an unknown id draw nothing.
 */
#include "platform/portio/sim/SimOledController.h"

#include "platform/portio/sim/SimPanel.h"

namespace platform {

namespace {
constexpr uint8_t kTOD = 0x3C;
constexpr uint8_t kOEL = 0x3D;
constexpr int kFirstColumnOEL = 28;

bool takesArgumentTOD(uint8_t c) {
  switch (c) {
    case 0x81:
    case 0xA8:
    case 0xAD:
    case 0xB0:
    case 0xB3:
    case 0xD3:
    case 0xD5:
    case 0xD9:
    case 0xDA:
    case 0xDB: return true;
    default: return false;
  }
}

void drawPair(int x, int y, uint8_t byte) {
  SimPanel::setPixel(x, y, byte >> 4);
  SimPanel::setPixel(x + 1, y, byte & 0x0F);
}
}  // namespace

void SimOledController::reset(uint8_t controllerId) { *this = SimOledController(controllerId); }

void SimOledController::command(uint8_t byte) {
  if (id_ == kTOD) commandTOD(byte);
  if (id_ == kOEL) commandOEL(byte);
}

void SimOledController::data(uint8_t byte) {
  SimPanel::countDataByte();
  if (id_ == kTOD) dataTOD(byte);
  if (id_ == kOEL) dataOEL(byte);
}

void SimOledController::commandTOD(uint8_t byte) {
  // A waiting argument is consumed before any decoding: after 0x81, the byte 0xAF sets brightness
  // 175 and does not switch the display on.
  if (pending_ != 0) {
    if (pending_ == 0xB0) row_ = byte & 0x3F;
    if (pending_ == 0x81) SimPanel::setBrightness(byte);
    pending_ = 0;
    return;
  }
  if (takesArgumentTOD(byte)) {
    pending_ = byte;
  } else if (byte <= 0x0F) {
    // The column is set in two parts: 0x05 and 0x12 give 0x25, column 37, which starts at pixel
    // 74.
    column_ = (column_ & 0x70) | byte;
  } else if (byte <= 0x17) {
    column_ = (column_ & 0x0F) | (byte & 7) << 4;
  } else if (byte == 0xAE || byte == 0xAF) {
    SimPanel::setDisplay(byte == 0xAF, SimPanel::allPixelsOn());
  } else if (byte == 0xA4 || byte == 0xA5) {
    SimPanel::setDisplay(SimPanel::displayOn(), byte == 0xA5);
  }
}

void SimOledController::dataTOD(uint8_t byte) {
  // Data past the right edge is dropped; the row does not advance by itself.
  if (column_ >= SimPanel::kWidth / 2) return;
  drawPair(column_ * 2, row_, byte);
  ++column_;
}

void SimOledController::commandOEL(uint8_t byte) {
  lastCommand_ = byte;
  argCount_ = 0;
  if (byte == 0x5C) {
    curCol_ = colStart_;
    curRow_ = rowStart_;
    curByte_ = 0;
  } else if (byte == 0xAE || byte == 0xAF) {
    SimPanel::setDisplay(byte == 0xAF, SimPanel::allPixelsOn());
  } else if (byte >= 0xA4 && byte <= 0xA7) {
    SimPanel::setDisplay(SimPanel::displayOn(), byte == 0xA5);
  }
}

void SimOledController::argumentOEL(uint8_t byte) {
  if (argCount_ < 2) args_[argCount_] = byte;
  ++argCount_;
  if (lastCommand_ == 0xC1 && argCount_ == 1) SimPanel::setBrightness(byte);
  // The window changes only once both arguments are in; further ones are ignored.
  if (argCount_ != 2) return;
  if (lastCommand_ == 0x15) {
    colStart_ = args_[0] & 0x7F;
    colEnd_ = args_[1] & 0x7F;
  } else if (lastCommand_ == 0x75) {
    rowStart_ = args_[0] & 0x7F;
    rowEnd_ = args_[1] & 0x7F;
  }
}

void SimOledController::dataOEL(uint8_t byte) {
  if (lastCommand_ != 0x5C) {
    argumentOEL(byte);
    return;
  }
  // Column 28 is the panel's left edge: column 30, byte 1 draws pixels 10 and 11. Lower columns
  // give a negative x, which setPixel drops.
  drawPair((curCol_ - kFirstColumnOEL) * 4 + curByte_ * 2, curRow_, byte);
  if (++curByte_ < 2) return;
  curByte_ = 0;
  if (++curCol_ <= colEnd_) return;
  curCol_ = colStart_;
  if (++curRow_ > rowEnd_) curRow_ = rowStart_;
}

}  // namespace platform
