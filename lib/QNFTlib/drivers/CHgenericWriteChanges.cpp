/*
 * Sends only what differs from the shadow. Each row of the clipped rectangle is compared pixel by
 * pixel, and one strip covering all its changes goes to the controller. setController must come
 * first, because it also allocates the shadow.
 */
#include "QNFTlib/drivers/CHgenericWriteChanges.h"

#include <cstring>

void CHgenericWriteChanges::setController(CHGenericOLEDController* c) {
  controller = c;
  shadow_ = std::make_unique<uint8_t[]>(kShadowBytes);
  std::memset(shadow_.get(), 0xFF, kShadowBytes);
}

// Returns true when the row is done, the reverse of writeRect, where true means stop. Changes at
// columns 10 and 14 give one strip of 5 pixels.
bool CHgenericWriteChanges::writeRow(const uint32_t* frame, int row, int x, int w) {
  uint8_t* shadow = shadow_.get() + row * CHGenericOLEDController::kWidth;
  const uint32_t* pixels = frame + row * CHGenericOLEDController::kWidth;
  int first = -1;
  int last = -1;
  for (int col = x; col < x + w; ++col) {
    const auto level = static_cast<uint8_t>(pixels[col] & 0x0F);
    if (level == shadow[col]) continue;
    if (first < 0) first = col;
    last = col;
    shadow[col] = level;
  }
  if (first < 0) return true;
  if (controller->writeRect(first, row, last - first + 1, 1, frame) == 0) return true;
  // The whole strip becomes unknown, unchanged pixels included, since the failed write does not
  // tell how much arrived.
  std::memset(shadow + first, 0xFF, static_cast<size_t>(last - first + 1));
  return false;
}

bool CHgenericWriteChanges::writeRect(const uint32_t* frame, const Rect& rect, const Size& size,
                                      bool) {
  if (controller == nullptr || frame == nullptr) return false;
  int x = rect.x;
  int y = rect.y;
  int w = rect.w;
  int h = rect.h;
  if (!CHGenericOLEDController::clip(x, y, w, h, size.w, size.h)) return false;
  for (int row = y; row < y + h; ++row) {
    if (!writeRow(frame, row, x, w)) return true;
  }
  return false;
}
