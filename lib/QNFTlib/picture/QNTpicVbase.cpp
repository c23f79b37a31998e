/*
 * Keeps a writable pointer in step with the read-only view of the base class. A set with mutable
 * pixels parks them in candidate_, and onSet promotes them to writable_ only if the view now shows
 * those same pixels. Filling, copying and processing go through writable_ and do nothing or fail
 * while it is null.
 */
#include "QNFTlib/picture/QNTpicVbase.h"

#include <cstring>

#include "QNFTlib/picture/QNTpicErrors.h"
#include "QNFTlib/picture/QNTpicprocC.h"

QNTpicVbase::QNTpicVbase(QNTpicVbase& source, int x, int y, int width, int height) {
  // An area not wholly inside the source leaves this view empty; otherwise both share pixels and
  // stride, so writes show in both.
  if (source.isEmpty() || x < 0 || y < 0 || width < 1 || height < 1 || x + width > source.width() ||
      y + height > source.height())
    return;
  set(source.writable_ + x + y * source.stride(), width, height, source.stride());
}

bool QNTpicVbase::set(uint32_t* pixels, int width, int height, int stride) {
  candidate_ = pixels;
  return QNTpicCbase::set(pixels, width, height, stride);
}

// A view set from read-only pixels has nothing to write to.
void QNTpicVbase::onSet() {
  writable_ = (!isEmpty() && candidate_ == pixels()) ? candidate_ : nullptr;
  // Cleared so that a later read-only set cannot pick up an old pointer.
  candidate_ = nullptr;
}

void QNTpicVbase::fill(uint32_t value) {
  if (writable_ == nullptr) return;
  for (int y = 0; y < height(); ++y) {
    uint32_t* row = writable_ + static_cast<size_t>(y) * static_cast<size_t>(stride());
    for (int x = 0; x < width(); ++x) row[x] = value;
  }
}

bool QNTpicVbase::copyFrom(const QNTpicCbase& source) {
  if (writable_ == nullptr || source.isEmpty() || width() != source.width() ||
      height() != source.height())
    return false;
  for (int y = 0; y < height(); ++y) {
    // Row by row, because the strides may differ and pixels beyond the width must stay untouched.
    std::memcpy(writable_ + static_cast<size_t>(y) * static_cast<size_t>(stride()),
                source.pixels() + static_cast<size_t>(y) * static_cast<size_t>(source.stride()),
                static_cast<size_t>(width()) * sizeof(uint32_t));
  }
  return true;
}

void QNTpicVbase::setPixel(int x, int y, uint32_t value) {
  if (uint32_t* p = pixelAt(x, y)) *p = value;
}

int QNTpicVbase::process(QNTpicprocC& processor) {
  if (writable_ == nullptr) return QNNpicError::kNoPicture;
  return processor.process(writable_, width(), height(), stride());
}
