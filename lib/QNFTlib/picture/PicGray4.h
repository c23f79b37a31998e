// Turns colour pixels into the 16 grey levels of the front panel: (blue + green + red) / 51,
// 0 to 15. Not a general grey conversion (the result is a level, not a colour).
#pragma once

#include "QNFTlib/picture/QNTpicprocC.h"

class PicGray4 : public QNTpicprocC {
 public:
  int process(uint32_t* pixels, int width, int height, int stride) override;
};
