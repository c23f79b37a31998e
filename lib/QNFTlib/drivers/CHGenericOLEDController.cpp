/*
 * Shared geometry and pixel packing for the controllers: subclasses clip a rectangle first, then
 * send each row through sendPacked.
 */
#include "QNFTlib/drivers/CHGenericOLEDController.h"

#include <algorithm>

namespace {

uint8_t pack(const uint32_t* pixels) {
  return static_cast<uint8_t>((pixels[0] & 0x0F) << 4 | (pixels[1] & 0x0F));
}

bool clipSpan(int& start, int& length, int limit) {
  // The sum is formed in 64 bits so that it cannot overflow. Start -3 and length 10 become start 0
  // and length 7.
  const int64_t end = std::min<int64_t>(int64_t{start} + length, limit);
  const int64_t begin = std::max(start, 0);
  if (end <= begin) return false;
  start = static_cast<int>(begin);
  length = static_cast<int>(end - begin);
  return true;
}

}  // namespace

bool CHGenericOLEDController::clip(int& x, int& y, int& w, int& h) {
  return clipSpan(x, w, kWidth) && clipSpan(y, h, kHeight);
}

bool CHGenericOLEDController::clip(int& x, int& y, int& w, int& h, int frameW, int frameH) {
  if (!clip(x, y, w, h)) return false;
  // A rectangle wholly outside the frame gets a width or height below 1 here, which the return
  // rejects.
  w = std::min(w, frameW - x);
  h = std::min(h, frameH - y);
  return w >= 1 && h >= 1;
}

int CHGenericOLEDController::sendPacked(const uint32_t* pixels, int bytes) {
  int sent = 0;
  for (; bytes - sent >= 4; sent += 4) {
    // A byte takes two pixels, so byte offset sent is pixel offset 2 * sent; grey levels 10 and 5
    // pack to 0xA5.
    const uint32_t* p = pixels + 2 * sent;
    const uint32_t word =
        static_cast<uint32_t>(pack(p)) << 24 | pack(p + 2) << 16 | pack(p + 4) << 8 | pack(p + 6);
    if (int result = data32(word); result != 0) return result;
  }
  for (; sent < bytes; ++sent) {
    if (int result = data8(pack(pixels + 2 * sent)); result != 0) return result;
  }
  return 0;
}
