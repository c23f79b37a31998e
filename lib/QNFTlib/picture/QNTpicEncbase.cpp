/*
 * Records a borrowed picture unchecked; its pixels must stay valid until encoding ends.
 */
#include "QNFTlib/picture/QNTpicEncbase.h"

void QNTpicEncbase::setPicture(const uint32_t* pixels, int width, int height, int stride) {
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  stride_ = stride < width ? width : stride;
}
