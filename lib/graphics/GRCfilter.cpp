/*
 * Runs a block of source colours through a filter pixel by pixel; GRCfilterSub replaces the
 * caller's coordinates by ones derived from the destination address before its inner filter sees
 * them.
 */
#include "graphics/GRCfilter.h"

#include <cstddef>

void GRCfilter::applyBlock(const uint32_t* source, int32_t sourceStride, uint32_t* destination,
                           int32_t destinationStride, const GRCpoint& size) {
  for (int32_t y = 0; y < size.y; ++y) {
    for (int32_t x = 0; x < size.x; ++x) {
      filterPixel(source[ptrdiff_t{y} * sourceStride + x],
                  &destination[ptrdiff_t{y} * destinationStride + x], x, y);
    }
  }
}

GRCpoint GRCfilterSub::relative(const uint32_t* destination) const {
  // Subtracted as integers, because pointer arithmetic is undefined when base lies outside the
  // pixel buffer. With stride 100, a pixel 205 past base becomes (5, 2).
  const intptr_t offset = (static_cast<intptr_t>(reinterpret_cast<uintptr_t>(destination)) -
                           static_cast<intptr_t>(base)) /
                          static_cast<intptr_t>(sizeof(uint32_t));
  if (stride == 0) return {};
  return {grcWrap(offset % stride), grcWrap(offset / stride)};
}

void GRCfilterSub::filterPixel(uint32_t colour, uint32_t* destination, int32_t, int32_t) {
  if (base == 0 || inner == nullptr) {
    *destination = colour;
    return;
  }
  const GRCpoint p = relative(destination);
  inner->filterPixel(colour, destination, p.x, p.y);
}

void GRCfilterSub::applyBlock(const uint32_t* source, int32_t sourceStride, uint32_t* destination,
                              int32_t destinationStride, const GRCpoint& size) {
  // Without a base nothing is written here; with a base but no inner filter, filterPixel stores
  // the colours unchanged.
  if (base == 0) return;
  // Each pixel finds its own coordinates from its address, relative to base.
  GRCfilter::applyBlock(source, sourceStride, destination, destinationStride, size);
}
