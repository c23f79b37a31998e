// The PNG reader: any PNG through libpng, as 8-bit blue, green, red pixels with the alpha
// channel dropped (palettes and grey expanded). Not a writer (QNTpicEncPNG).
#pragma once

#include <vector>

#include "QNFTlib/picture/QNTpicDecbase.h"

class QNTpicDecPNG : public QNTpicDecbase {
 public:
  [[nodiscard]] int decode(QNTpicSrcBase& source) override;

 private:
  int readImage(void* pngHandle, void* infoHandle, void* endHandle);

  // A member, not a local: libpng's error path jumps over the locals of readImage.
  std::vector<unsigned char*> rows_;
};
