// The display writer that drives a 256 x 64 OLED controller with 16 grey levels
// directly: two pixels a byte (the left one in the high nibble), a shadow of what the
// controller holds, and of each row only the runs of changed bytes. Not bound to a
// transport: a subclass sends the command and data buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "QNFTlib/drivers/CHTrulyOLEDbase.h"

class GRCtrulyOled : public CHTrulyOLEDbase {
 public:
  static constexpr int kByteColumns = 128;
  static constexpr int kRows = 64;
  // Unchanged stretches up to this long inside a run are sent again: each transfer
  // costs four address bytes.
  static constexpr int32_t kRunThreshold = 20;

  GRCtrulyOled();

  // The rectangle is cut to the display and to the frame's size; an odd x widens it by
  // one pixel to the left. Always false: send errors are not examined.
  bool writeRect(const uint32_t* frame, const Rect& rect, const Size& size, bool force) override;

  uint16_t shadowAt(int column, int row) const { return shadow_[row * kByteColumns + column]; }

 private:
  void sendRun(int column, int row, int count);

  std::vector<uint16_t> shadow_;
};
