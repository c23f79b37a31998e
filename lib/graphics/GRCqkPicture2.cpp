/*
 * Checks the borrowed view and the source rectangle, shifts the origin by the alignment and hands
 * the part to the display. A source reaching outside the picture draws nothing rather than being
 * cut.
 */
#include "graphics/GRCqkPicture2.h"

#include "QNFTlib/picture/QNTpicCbase.h"
#include "graphics/GRCdisplay.h"

GRCpoint GRCqkPicture2::size() const {
  if (view_ == nullptr) return {0, 0};
  return {view_->width(), view_->height()};
}

int32_t GRCqkPicture2::aligned(int32_t at, int32_t length, uint8_t align) {
  // An odd length rounds down: length 5 at 10 starts at 8.
  if (align == kCentre) return grcWrap(int64_t{at} - (length >> 1));
  if (align == kEnd) return grcWrap(int64_t{at} - length);
  return at;
}

void GRCqkPicture2::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (view_ == nullptr || view_->isEmpty()) return;
  GRCrect part = source_;
  if (part.w == 0) {
    // Width 0 with a height draws nothing; both 0 is the whole picture.
    if (part.h != 0) return;
    part = GRCrect(0, 0, view_->width(), view_->height());
  } else if (part.w < 1 || part.h < 1 || part.x < 0 || part.y < 0 ||
             part.right() > view_->width() || part.bottom() > view_->height()) {
    return;
  }
  if (suppress_[0] != 0 || suppress_[1] != 0) return;
  // The size of the part, not of the whole picture, decides the shift.
  const GRCpoint anchor{aligned(origin.x, part.w, alignX_), aligned(origin.y, part.h, alignY_)};
  if (filter_ != nullptr)
    display.blitFilter(part.position(), part.size(), view_->pixels(), view_->stride(), anchor,
                       filter_);
  else
    display.blitKey(part.position(), part.size(), view_->pixels(), view_->stride(), anchor, key_);
}
