// The PNG encoder: 8-bit RGB, no interlacing, through libpng at a zlib level of 0..9.
// Not a decoder.
#pragma once

#include "QNFTlib/picture/QNTpicEncbase.h"

class QNTpicEncPNG : public QNTpicEncbase {
 public:
  // The level is clamped to 0..9 when encoding.
  explicit QNTpicEncPNG(int level) : level_(level) {}

  // 0, kNothingToEncode, kPngNoWriteStruct, kPngFailed, or kFileWriteError when the
  // destination did not take every byte.
  [[nodiscard]] int encode(QNTpicDstBase& destination) override;
  int level() const { return level_; }

 private:
  int writeImage(void* png, void* info, unsigned char* rowBuffer);

  int level_;
};
