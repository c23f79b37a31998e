// The general decoder: recognises the format by itself, trying its readers in turn (PNG,
// then BMP). A program that shows only bitmaps builds it with the BMP reader alone, and
// one that decodes nothing with no reader. Not a reader of its own.
#pragma once

#include "QNFTlib/picture/QNTpicDecbase.h"

class QNTpicDec : public QNTpicDecbase {
 public:
  enum class Readers { kPngAndBmp, kBmpOnly, kNone };

  explicit QNTpicDec(Readers readers = Readers::kPngAndBmp) : readers_(readers) {}

  // 0, or kDecodingUnavailable when no reader accepts the data.
  [[nodiscard]] int decode(QNTpicSrcBase& source) override;

 private:
  Readers readers_;
};
