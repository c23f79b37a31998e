/*
 * Keeps a borrowed pixel pointer together with its size and stride. New values are stored through
 * set, which either takes a complete valid description or empties the view through clear; both end
 * in the onSet hook. The pixels must outlive the view.
 */
#include "QNFTlib/picture/QNTpicCbase.h"

#include "QNFTlib/picture/QNTpicDecbase.h"
#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicprocC.h"

// A virtual call made during construction reaches this class's own empty onSet, so a derived class
// is not notified here.
QNTpicCbase::QNTpicCbase(const QNTpicCbase& source, int x, int y, int width, int height) {
  if (source.isEmpty() || x < 0 || y < 0 || width < 1 || height < 1 || x + width > source.width_ ||
      y + height > source.height_)
    return;
  set(source.pixels_ + x + y * source.stride_, width, height, source.stride_);
}

void QNTpicCbase::clear() {
  pixels_ = nullptr;
  width_ = height_ = stride_ = 0;
  onSet();
}

bool QNTpicCbase::set(const uint32_t* pixels, int width, int height, int stride) {
  if (pixels == nullptr || width < 1 || height < 1) {
    clear();
    return false;
  }
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  stride_ = stride < width ? width : stride;
  onSet();
  return true;
}

// Decoded rows lie without gaps, so the width serves as the stride. The view dangles once the
// decoder replaces or frees its buffer.
bool QNTpicCbase::setFromDecoder(const QNTpicDecbase& decoder) {
  return set(decoder.pixels(), decoder.width(), decoder.height(), decoder.width());
}

// On false the view keeps its former contents. The last column and row are refused as a starting
// point: in a source 100 wide, x may be 0 to 98.
bool QNTpicCbase::clip(const QNTpicCbase& source, int x, int y, int width, int height) {
  if (x < 0 || y < 0 || x >= source.width_ - 1 || y >= source.height_ - 1) return false;
  if (width <= 0) width = source.width_ - x;
  if (height <= 0) height = source.height_ - y;
  if (x + width > source.width_ || y + height > source.height_) return false;
  set(source.pixels_ + x + y * source.stride_, width, height, source.stride_);
  return true;
}

bool QNTpicCbase::containsRect(int x, int y, int width, int height) const {
  return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= width_ &&
         y + height <= height_ && pixels_ != nullptr;
}

int QNTpicCbase::process(QNTpicprocC& processor) const {
  if (isEmpty()) return QNNpicError::kNoPicture;
  // A read-only view hands its pixels over as the processor's interface demands.
  return processor.process(const_cast<uint32_t*>(pixels_), width_, height_, stride_);
}
