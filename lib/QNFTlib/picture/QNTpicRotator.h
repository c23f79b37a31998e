// Turns a packed picture in place by a quarter turn clockwise, a half turn or a quarter
// turn counter-clockwise, keeping a copy buffer that grows to the largest picture seen.
// Not a free-angle rotation.
#pragma once

#include <cstdint>
#include <vector>

class QNTpicRotator {
 public:
  enum Mode : int { kNone = 0, kClockwise = 1, kHalfTurn = 2, kCounterClockwise = 3 };

  explicit QNTpicRotator(int mode = kNone) : mode_(mode) {}
  QNTpicRotator(const QNTpicRotator&) = delete;
  QNTpicRotator& operator=(const QNTpicRotator&) = delete;

  void setMode(int mode) { mode_ = mode; }
  int mode() const { return mode_; }
  // The quarter turns swap width and height; nothing for other modes or sides below 2.
  void rotate(uint32_t* pixels, int& width, int& height);

 private:
  int mode_;
  std::vector<uint32_t> copy_;
};
