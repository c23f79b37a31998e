/*
 * Packs pixel pairs into bytes, compares them with the shadow and sends the changed runs of each
 * row. writeRect collects a run in the data buffer, and sendRun adds its address and passes both
 * buffers to the subclass's sendData.
 */
#include "QNFTlib/drivers/GRCtrulyOled.h"

#include "QNFTlib/drivers/CHGenericOLEDController.h"

namespace {

// Levels 3 and 10 give 0x3A.
uint16_t pack(const uint32_t* pixels) {
  return static_cast<uint16_t>((pixels[0] & 0x0F) << 4 | (pixels[1] & 0x0F));
}

}  // namespace

// 0xFFFF is no packed byte, so the first write of every byte is sent.
GRCtrulyOled::GRCtrulyOled() : shadow_(kByteColumns * kRows, 0xFFFF) {}

// The run's bytes must already be in data_. The column is split into nibbles: 0x53 gives the
// commands 0x03 and 0x15.
void GRCtrulyOled::sendRun(int column, int row, int count) {
  command_[0] = static_cast<uint8_t>(column & 0x0F);
  command_[1] = static_cast<uint8_t>(0x10 | (column >> 4));
  command_[2] = 0xB0;
  command_[3] = static_cast<uint8_t>(row & 0xFF);
  (void)sendData(count);
}

bool GRCtrulyOled::writeRect(const uint32_t* frame, const Rect& rect, const Size& size,
                             bool force) {
  if (frame == nullptr || command_ == nullptr || data_ == nullptr) return false;
  int x = rect.x;
  int y = rect.y;
  int w = rect.w;
  int h = rect.h;
  if (!CHGenericOLEDController::clip(x, y, w, h, size.w, size.h)) return false;
  // A byte holds two pixels, so x = 5, w = 4 becomes x = 4, w = 5, which is three bytes from byte
  // column 2.
  if (x % 2 != 0) {
    --x;
    ++w;
  }
  const int n = (w + 1) / 2;
  const int c0 = x / 2;
  for (int row = y; row < y + h; ++row) {
    const uint32_t* pixels = frame + row * CHGenericOLEDController::kWidth;
    uint16_t* shadow = shadow_.data() + row * kByteColumns;
    int run = -1;      // index of the pending run's first byte
    int stretch = -1;  // index of the open unchanged stretch inside it
    for (int i = 0; i < n; ++i) {
      const int c = c0 + i;
      const uint16_t byte = pack(pixels + 2 * c);
      if (byte == shadow[c] && !force) {
        if (run < 0) continue;
        // Unchanged bytes are buffered too, so that the run stays contiguous if another change
        // follows soon.
        data_[i - run] = static_cast<uint8_t>(byte);
        if (stretch < 0) stretch = i;
        continue;
      }
      shadow[c] = byte;
      // A stretch of 20 unchanged bytes stays in the run; 21 end the run before the stretch, and a
      // new run starts at this byte.
      if (stretch >= 0 && i - stretch > kRunThreshold) {
        sendRun(c0 + run, row, stretch - run);
        run = i;
      } else if (run < 0) {
        run = i;
      }
      stretch = -1;
      data_[i - run] = static_cast<uint8_t>(byte);
    }
    // An unchanged stretch at the end of the row is dropped, whatever its length.
    if (run >= 0) sendRun(c0 + run, row, (stretch >= 0 ? stretch : n) - run);
  }
  return false;
}
