#include "QNFTlib/picture/QNTpicRotator.h"

#include <algorithm>
#include <cstring>
#include <utility>

void QNTpicRotator::rotate(uint32_t* pixels, int& width, int& height) {
  if (pixels == nullptr || width < 2 || height < 2) return;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  if (mode_ == kHalfTurn) {
    std::reverse(pixels, pixels + w * h);
    return;
  }
  if (mode_ != kClockwise && mode_ != kCounterClockwise) return;
  if (copy_.size() < w * h) copy_.resize(w * h);
  std::memcpy(copy_.data(), pixels, w * h * sizeof(uint32_t));
  for (size_t y = 0; y < h; ++y) {
    const uint32_t* row = copy_.data() + y * w;
    for (size_t x = 0; x < w; ++x) {
      // The result is h wide: clockwise (x, y) goes to (h - 1 - y, x), counter-clockwise
      // to (y, w - 1 - x).
      if (mode_ == kClockwise)
        pixels[x * h + (h - 1 - y)] = row[x];
      else
        pixels[(w - 1 - x) * h + y] = row[x];
    }
  }
  std::swap(width, height);
}
