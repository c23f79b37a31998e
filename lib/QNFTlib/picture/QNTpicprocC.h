// A processor that changes a picture's pixels in place (colour changes, drawing). Not
// for changing the size: that is QNTpicprocA.
#pragma once

#include <cstdint>

class QNTpicprocC {
 public:
  QNTpicprocC() = default;
  QNTpicprocC(const QNTpicprocC&) = delete;
  QNTpicprocC& operator=(const QNTpicprocC&) = delete;
  virtual ~QNTpicprocC() = default;

  // 0 for success.
  virtual int process(uint32_t* pixels, int width, int height, int stride) = 0;
};
