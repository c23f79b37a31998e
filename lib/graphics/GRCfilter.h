// A per-pixel filter: called by shapes and blits in place of storing a colour, it writes
// whatever it wants into the destination pixel. What x and y mean depends on the caller.
#pragma once

#include <cstdint>

#include "graphics/GRCpoint.h"

class GRCfilter {
 public:
  virtual ~GRCfilter() = default;
  virtual void filterPixel(uint32_t colour, uint32_t* destination, int32_t x, int32_t y) = 0;
  // Every pixel of a source block through filterPixel, with block coordinates.
  virtual void applyBlock(const uint32_t* source, int32_t sourceStride, uint32_t* destination,
                          int32_t destinationStride, const GRCpoint& size);
};

// Hands an inner filter coordinates relative to base (the pixel that becomes (0, 0)),
// worked out from each destination address; its user fills the three fields.
class GRCfilterSub : public GRCfilter {
 public:
  void filterPixel(uint32_t colour, uint32_t* destination, int32_t x, int32_t y) override;
  void applyBlock(const uint32_t* source, int32_t sourceStride, uint32_t* destination,
                  int32_t destinationStride, const GRCpoint& size) override;

  // Only compared with destination addresses, never written through: it may lie outside
  // the display when a shape starts off its edge.
  uintptr_t base = 0;
  int32_t stride = 0;
  GRCfilter* inner = nullptr;

 private:
  GRCpoint relative(const uint32_t* destination) const;
};
