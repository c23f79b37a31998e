/*
 * Holds a pixel array and writes it as single pixels, clipped area fills or oriented block copies.
 * Drawables enter through drawAt, which checks for pixels, lets the shape write and record, then
 * runs the hook. The shapes' writers put and fillArea clip but record nothing, so their callers
 * must record. Both blits go through blitBlock, which checks, places and cuts the block, splits it
 * into runs and hands each to a small store function. Positions are summed in 64 bits, so 32-bit
 * inputs cannot overflow before they are cut.
 */
#include "graphics/GRCdisplay.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "QNFTlib/picture/QNTpicVbase.h"
#include "graphics/GRCboxB.h"
#include "graphics/GRCfilter.h"

namespace {

// n copies of value from to: a few stored one by one, then copied onwards in doubling
// blocks, which runs at the speed of a block move.
void fillWords(uint32_t* to, size_t n, uint32_t value) {
  constexpr size_t kSeed = 16;
  if (n <= kSeed * 2) {
    std::fill_n(to, n, value);
    return;
  }
  std::fill_n(to, kSeed, value);
  for (size_t done = kSeed; done < n;) {
    // A step is never longer than the part already filled, so the memcpy ranges do not overlap.
    // For n = 40 the seed fills 16, then 16 and 8 are copied.
    const size_t step = std::min(done, n - done);
    std::memcpy(to + done, to, step * sizeof(uint32_t));
    done += step;
  }
}

}  // namespace

GRCdisplay::GRCdisplay() = default;

GRCdisplay::GRCdisplay(const GRCpoint& size, uint32_t* pixels) { setSize(size, pixels); }

GRCdisplay::~GRCdisplay() {
  if (ownsPixels_) delete[] pixels_;
}

void GRCdisplay::setSize(const GRCpoint& size, uint32_t* pixels) {
  // Owned pixels are freed before the new size is checked, so pointers to them end here even if
  // the size is refused. The pixels argument must not be the owned array itself.
  if (ownsPixels_) delete[] pixels_;
  pixels_ = nullptr;
  ownsPixels_ = false;
  width_ = height_ = 0;
  mask_.reset();
  if (size.x < 1 || size.y < 1) return;
  width_ = size.x;
  height_ = size.y;
  if (pixels != nullptr) {
    pixels_ = pixels;
  } else {
    // Widening before the multiplication keeps a large area from overflowing 32 bits.
    pixels_ = new uint32_t[size_t(width_) * size_t(height_)];
    ownsPixels_ = true;
  }
  // With one slot, later records widen a single rectangle. Earlier changes are forgotten and the
  // new surface is not marked as changed.
  dirty_.reset(1, 10, 0);
}

void GRCdisplay::drawAt(GRCdrawable& drawable, const GRCpoint& origin) {
  // Shapes rely on this check and do not test for pixels themselves.
  if (pixels_ == nullptr) return;
  drawable.draw(*this, origin);
  // The hook runs even when the shape lay outside and wrote nothing.
  afterDraw();
}

void GRCdisplay::drawAt(GRCdrawable* drawable, const GRCpoint& origin) {
  if (drawable != nullptr) drawAt(*drawable, origin);
}

void GRCdisplay::draw(GRCdrawPos* drawable) {
  if (drawable != nullptr) draw(*drawable);
}

uint32_t GRCdisplay::getPixel(const GRCpoint& p) const {
  // An unsized display has width and height 0, so this test also keeps the null pixel pointer from
  // being read.
  if (!inside(p.x, p.y)) return 0;
  return pixels_[ptrdiff_t{p.y} * width_ + p.x] & 0x00FFFFFF;
}

void GRCdisplay::clear(uint32_t value) {
  if (pixels_ == nullptr) return;
  fillWords(pixels_, size_t(width_) * size_t(height_), value);
  record(0, 0, width_, height_);
}

void GRCdisplay::fillRect(const GRCpoint& position, int32_t w, int32_t h, uint32_t value) {
  if (pixels_ == nullptr) return;
  int64_t cw = w;
  int64_t ch = h;
  if (position.x + cw > width_) cw = int64_t{width_} - position.x;
  if (position.y + ch > height_) ch = int64_t{height_} - position.y;
  if (cw < 1 || ch < 1) return;
  // Only the right and bottom are cut above; a negative position is cut inside fillArea but kept
  // in the record.
  fillArea(position.x, position.y, cw, ch, value, nullptr, {});
  record(position.x, position.y, cw, ch);
}

void GRCdisplay::makeMask(uint32_t value) {
  if (pixels_ == nullptr) return;
  const size_t n = size_t(width_) * size_t(height_);
  // The plane can be reused because setSize drops it whenever the size may change.
  if (!mask_) mask_ = std::make_unique<uint8_t[]>(n);
  // This is a snapshot: later drawing does not update the mask, so it has to be made again after
  // the pixels change.
  for (size_t i = 0; i < n; ++i) mask_[i] = pixels_[i] == value ? 1 : 0;
}

void GRCdisplay::put(int64_t x, int64_t y, uint32_t colour, GRCfilter* filter) {
  if (!inside(x, y)) return;
  uint32_t* p = &pixels_[y * width_ + x];
  if (filter != nullptr) {
    // The filter gets the pixel's address, and nothing is stored here after it.
    filter->filterPixel(colour, p, grcWrap(x), grcWrap(y));
  } else {
    *p = colour;
  }
}

void GRCdisplay::fillArea(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour,
                          GRCfilter* filter, const GRCpoint& filterOrigin) {
  // All four sides are cut, so callers may pass areas that overhang: x = -3 with w = 10 writes
  // columns 0 to 6.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + w, width_);
  const int64_t bottom = std::min<int64_t>(y + h, height_);
  if (left >= right || top >= bottom) return;
  if (filter == nullptr) {
    // Whole rows are one block; otherwise the first row is copied to the others.
    uint32_t* first = &pixels_[top * width_ + left];
    const size_t n = size_t(right - left);
    // Only full-width rows lie end to end in memory and can be filled as one block.
    if (n == size_t(width_)) {
      fillWords(first, n * size_t(bottom - top), colour);
      return;
    }
    fillWords(first, n, colour);
    for (int64_t row = top + 1; row < bottom; ++row) {
      std::memcpy(&pixels_[row * width_ + left], first, n * sizeof(uint32_t));
    }
    return;
  }
  for (int64_t row = top; row < bottom; ++row) {
    uint32_t* line = &pixels_[row * width_];
    for (int64_t column = left; column < right; ++column) {
      // Coordinates count from filterOrigin, not from the cut edge: with an origin of -3, display
      // column 0 is passed as 3, so a pattern does not shift when the area is cut.
      filter->filterPixel(colour, line + column, grcWrap(column - filterOrigin.x),
                          grcWrap(row - filterOrigin.y));
    }
  }
}

int GRCdisplay::copyFrom(const GRCdisplay& source, const GRCpoint& sourcePos,
                         const GRCpoint& destPos, const GRCpoint& size) {
  if (source.pixels_ == nullptr || pixels_ == nullptr) return kGrcNoPixels;
  // Negative positions are refused, so the cuts below need to look only at the right and bottom
  // edges.
  if (sourcePos.x < 0 || sourcePos.y < 0 || destPos.x < 0 || destPos.y < 0 || size.x < 0 ||
      size.y < 0) {
    return kGrcBadArgument;
  }
  int64_t w = size.x;
  int64_t h = size.y;
  if (sourcePos.x + w > source.width_) w = int64_t{source.width_} - sourcePos.x;
  if (sourcePos.y + h > source.height_) h = int64_t{source.height_} - sourcePos.y;
  if (w < 1 || h < 1) return kGrcNothingLeft;
  // The size is cut to the source first and then to this display, leaving rows that are valid in
  // both.
  if (destPos.x + w > width_) w = int64_t{width_} - destPos.x;
  if (destPos.y + h > height_) h = int64_t{height_} - destPos.y;
  if (w < 1 || h < 1) return kGrcNothingLeft;
  for (int64_t j = 0; j < h; ++j) {
    const ptrdiff_t from = (sourcePos.y + j) * source.width_ + sourcePos.x;
    uint32_t* to = &pixels_[(destPos.y + j) * width_ + destPos.x];
    if (!source.mask_) {
      // memmove permits overlap within a row when the source is this same display.
      std::memmove(to, &source.pixels_[from], size_t(w) * sizeof(uint32_t));
      continue;
    }
    for (int64_t i = 0; i < w; ++i) {
      // The mask belongs to the source and shares its index; pixels with a zero byte leave the
      // destination as it was.
      if (source.mask_[from + i] != 0) to[i] = source.pixels_[from + i];
    }
  }
  return 0;
}

// A block of source pixels and where it goes.
struct GRCdisplay::Block {
  GRCpoint sourcePos;
  GRCpoint sourceSize;
  const uint32_t* source;
  int32_t sourceStride;
  GRCpoint destination;
  uint32_t orientation;
  bool anchor;
};

namespace {

// n destination pixels from to, whose source pixels start at index and advance by step;
// (i, j) is the block pixel of the first, advancing by (iu, ju).
struct Run {
  uint32_t* to;
  int64_t index;
  int64_t step;
  int64_t n;
  int64_t i, j, iu, ju;
};

template <class Pixel>
void eachPixel(const Run& run, Pixel pixel) {
  int64_t index = run.index;
  int64_t i = run.i;
  int64_t j = run.j;
  for (int64_t k = 0; k < run.n; ++k) {
    pixel(run.to + k, index, grcWrap(i), grcWrap(j));
    index += run.step;
    i += run.iu;
    j += run.ju;
  }
}

}  // namespace

// The checks, the anchor and the cutting of the blits, then store(run) for each display
// row of the footprint, cut to the display. Records the footprint.
template <class Store>
int GRCdisplay::blitBlock(const Block& b, bool blockCoordinates, Store store) {
  if (b.source == nullptr || b.sourceSize.x < 0 || b.sourceSize.y < 0 || b.sourcePos.x < 0 ||
      b.sourcePos.y < 0 || b.destination.x < 0 || b.destination.y < 0) {
    return kGrcBadArgument;
  }
  if (pixels_ == nullptr) return kGrcNoPixels;
  int64_t w = b.sourceSize.x;
  int64_t h = b.sourceSize.y;
  // The stride is fixed before w is cut below; otherwise a tightly packed source would be stepped
  // by the cut width and its rows would slip.
  const int64_t stride = std::max<int64_t>(b.sourceStride, w);
  const uint32_t code = b.orientation <= 5 ? b.orientation : 0;
  const bool turned = code == 3 || code == 4;
  int64_t dx = b.destination.x;
  int64_t dy = b.destination.y;
  // Mirroring or turning moves block pixel (0, 0) to another corner of the footprint, and the
  // shift brings it back. For code 3 with h = 8 and destination column 20, the footprint starts at
  // column 13 and that pixel lands at its right end, column 20.
  if (b.anchor) {
    if (code == 2 || code == 5) dx -= w - 1;
    if (code == 3) dx -= h - 1;
    if (code == 1 || code == 5) dy -= h - 1;
    if (code == 4) dy -= w - 1;
  }
  // Only a straight block may be shortened here. The other codes derive their start from w - 1 or
  // h - 1, so a shorter size would select different source pixels.
  if (code == 0) {
    if (dx + w > width_) w = width_ - dx;
    if (dy + h > height_) h = height_ - dy;
    if (w < 1 || h < 1) return kGrcNothingLeft;
  }
  const int64_t fw = turned ? h : w;
  const int64_t fh = turned ? w : h;
  // The destination is not negative, but the anchor shift can take dx or dy below 0, so the left
  // and top need cutting too.
  const int64_t left = std::max<int64_t>(dx, 0);
  const int64_t right = std::min<int64_t>(dx + fw, width_);
  const int64_t top = std::max<int64_t>(dy, 0);
  const int64_t bottom = std::min<int64_t>(dy + fh, height_);
  // Block pixel of the footprint's pixel (u, v): i = i0 + iu u + iv v, the same for j.
  int64_t i0 = 0, iu = 1, iv = 0, j0 = 0, ju = 0, jv = 1;
  // For code 3 with a block 3 wide and 2 high, footprint pixel (0, 0) reads i = 0, j = 1, the
  // block's lower left; the next pixel to the right reads j = 0, the one above it.
  switch (code) {
    case 1: j0 = h - 1, jv = -1; break;
    case 2: i0 = w - 1, iu = -1; break;
    case 3: iu = 0, iv = 1, j0 = h - 1, ju = -1, jv = 0; break;
    case 4: i0 = w - 1, iu = 0, iv = -1, ju = 1, jv = 0; break;
    case 5: i0 = w - 1, iu = -1, j0 = h - 1, jv = -1; break;
    default: break;
  }
  // A straight copy of whole rows of a source as wide as the display is one run.
  if (!blockCoordinates && code == 0 && left == 0 && right == width_ && stride == width_ &&
      top < bottom) {
    const int64_t first = (b.sourcePos.y + top - dy) * stride + b.sourcePos.x;
    // One run across several rows cannot carry block coordinates, hence the zeros and the
    // blockCoordinates test above.
    store(Run{&pixels_[top * width_], first, 1, (bottom - top) * width_, 0, 0, 0, 0});
    record(dx, dy, fw, fh);
    return 0;
  }
  // A footprint wholly outside stores nothing, yet it is still recorded below and the result is 0.
  for (int64_t row = top; row < bottom && left < right; ++row) {
    // Counting from the uncut corner makes a cut left or top edge skip the matching source pixels.
    const int64_t u = left - dx;
    const int64_t v = row - dy;
    const int64_t i = i0 + iu * u + iv * v;
    const int64_t j = j0 + ju * u + jv * v;
    // One pixel to the right moves the source index by iu + ju * stride: -1 when mirrored left to
    // right, -stride when turned clockwise, which climbs a source column.
    store(Run{&pixels_[row * width_ + left], (b.sourcePos.y + j) * stride + b.sourcePos.x + i,
              iu + ju * stride, right - left, i, j, iu, ju});
  }
  record(dx, dy, fw, fh);
  return 0;
}

// Of the source only null and negative values are checked; the caller must supply an array that
// holds the whole block at the given stride.
int GRCdisplay::blit(const GRCpoint& sourcePos, const GRCpoint& sourceSize, const uint32_t* source,
                     int32_t sourceStride, const GRCpoint& destination, uint32_t orientation,
                     bool anchor, bool opaque, uint32_t colourKey) {
  const Block block{sourcePos, sourceSize, source, sourceStride, destination, orientation, anchor};
  if (opaque) {
    return blitBlock(block, false, [source](const Run& run) {
      // Short runs (glyph rows) are cheaper copied in place than through a call.
      if (run.step == 1 && run.n > 16) {
        // memcpy requires that the source does not overlap the pixels being written.
        std::memcpy(run.to, source + run.index, size_t(run.n) * sizeof(uint32_t));
        return;
      }
      eachPixel(run,
                [source](uint32_t* to, int64_t index, int32_t, int32_t) { *to = source[index]; });
    });
  }
  return blitBlock(block, false, [source, colourKey](const Run& run) {
    eachPixel(run, [source, colourKey](uint32_t* to, int64_t index, int32_t, int32_t) {
      // The comparison covers all 32 bits, so the key must match the top byte too, unlike the
      // 24-bit value getPixel returns.
      if (source[index] != colourKey) *to = source[index];
    });
  });
}

int GRCdisplay::blitFiltered(const GRCpoint& sourcePos, const GRCpoint& sourceSize,
                             const uint32_t* source, int32_t sourceStride,
                             const GRCpoint& destination, uint32_t orientation, bool anchor,
                             GRCfilter* filter, const uint8_t* mask) {
  const Block block{sourcePos, sourceSize, source, sourceStride, destination, orientation, anchor};
  return blitBlock(block, true, [source, filter, mask](const Run& run) {
    eachPixel(run, [source, filter, mask](uint32_t* to, int64_t index, int32_t i, int32_t j) {
      // The mask is read with the source index, so it needs the layout and stride of the source,
      // not of the display.
      if (mask != nullptr && mask[index] == 0) return;
      if (filter != nullptr) {
        // i and j count from the block's corner without sourcePos, so a filter sees a part of a
        // canvas starting at (0, 0).
        filter->filterPixel(source[index], to, i, j);
      } else {
        *to = source[index];
      }
    });
  });
}

void GRCdisplay::outlineDirty(uint32_t boundsColour, uint32_t slotColour) {
  if (slotColour != kGrcNoColour) {
    // rewind may collapse the slots first, so the boxes show the rectangles as a walk delivers
    // them.
    dirty_.rewind();
    GRCrect r;
    while (dirty_.next(r)) {
      GRCboxB box(r.position(), r.size(), slotColour, 1);
      draw(box);
    }
  }
  if (boundsColour != kGrcNoColour) {
    const GRCrect r = dirty_.bounds();
    GRCboxB box(r.position(), r.size(), boundsColour, 1);
    draw(box);
  }
}

bool GRCdisplay::viewRect(QNTpicVbase& view, const GRCpoint& position, const GRCpoint& size) {
  // The rectangle is refused rather than cut, and the sums are widened so that a huge size cannot
  // wrap round and pass.
  if (pixels_ == nullptr || position.x < 0 || position.y < 0 || size.x < 1 || size.y < 1 ||
      int64_t{position.x} + size.x > width_ || int64_t{position.y} + size.y > height_) {
    return false;
  }
  // The pointer leads into this surface, so it goes stale when setSize or the destructor frees
  // owned pixels.
  return view.set(pixels_ + int64_t{position.y} * width_ + position.x, size.x, size.y, width_);
}
