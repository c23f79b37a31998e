// The reader of uncompressed Windows bitmaps with a 40-byte info header: 1, 4 and 8 bits
// per pixel through the colour table, 16 bits as 5-5-5 and 24 and 32 bits as blue, green,
// red (and one unused byte). Rows are stored bottom row first. Not for compressed bitmaps.
#pragma once

#include "QNFTlib/picture/QNTpicDecbase.h"

class QNTpicDecBMP : public QNTpicDecbase {
 public:
  [[nodiscard]] int decode(QNTpicSrcBase& source) override;
  // The header tests of decode without decoding.
  [[nodiscard]] static int check(QNTpicSrcBase& source);
  static bool readSize(QNTpicSrcBase& source, int& width, int& height);

 private:
  int readRows(QNTpicSrcBase& source, int bits, const uint32_t* table);
};
