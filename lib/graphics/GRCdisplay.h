// The pixel surface of the drawing library: width x height 32-bit pixel values, row
// after row, owned or borrowed, with an optional mask plane and the dirty list of what
// changed since it was last cleared. Every shape, text and blit draws into one; the
// display writers send its changed rectangles to the panel. Not thread-safe, and never
// the owner of what is drawn on it.
//
// Nothing here or in the shapes writes a pixel outside the display: a shape placed partly
// off an edge writes only its inside part, while the rectangle it records stays the one
// it covers (the dirty list's users cut it to the display).
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GRCdirtyList.h"
#include "graphics/GRCdrawable.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCpoint.h"
#include "graphics/GRCrect.h"

class GRCfilter;
class QNTpicVbase;

// The front panel's frame: 256 x 64 grey levels in 32-bit pixels, 64 KiB.
inline constexpr int32_t kGrcPanelWidth = 256;
inline constexpr int32_t kGrcPanelHeight = 64;
static_assert(sizeof(uint32_t) * kGrcPanelWidth * kGrcPanelHeight == 65536);

class GRCdisplay {
 public:
  // Unsized: no pixels, 10 dirty slots.
  GRCdisplay();
  // With both size components at least 1: that size, the given pixels (borrowed) or new
  // uninitialised ones (owned), and one dirty slot; else unsized.
  explicit GRCdisplay(const GRCpoint& size, uint32_t* pixels = nullptr);
  GRCdisplay(const GRCdisplay&) = delete;
  GRCdisplay& operator=(const GRCdisplay&) = delete;
  virtual ~GRCdisplay();

  // No caller in the library; a derived display may give it a use.
  virtual void spareHook() {}
  // Runs after every drawing step.
  virtual void afterDraw() {}

  // As the sized constructor; a size component below 1 leaves the display unsized with
  // its slot table kept. The mask plane is dropped: it described the old pixels.
  void setSize(const GRCpoint& size, uint32_t* pixels = nullptr);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  GRCpoint size() const { return {width_, height_}; }
  uint32_t* pixels() { return pixels_; }
  const uint32_t* pixels() const { return pixels_; }
  bool hasPixels() const { return pixels_ != nullptr; }
  bool ownsPixels() const { return ownsPixels_; }
  const uint8_t* maskPlane() const { return mask_.get(); }
  GRCdirtyList& dirty() { return dirty_; }
  const GRCdirtyList& dirty() const { return dirty_; }

  // Draw entry points: nothing happens without pixels (nor for a null drawable).
  void drawAt(GRCdrawable& drawable, const GRCpoint& origin);
  void drawAt(GRCdrawable* drawable, const GRCpoint& origin);
  void draw(GRCdrawPos& drawable) { drawAt(drawable, drawable.position()); }
  void draw(GRCdrawPos* drawable);

  // The low 24 bits of a pixel; 0 for a point outside.
  uint32_t getPixel(const GRCpoint& p) const;
  void clear(uint32_t value);
  void fillRect(const GRCpoint& position, int32_t w, int32_t h, uint32_t value);
  // Mask byte 1 where the pixel equals value, 0 elsewhere.
  void makeMask(uint32_t value);
  // Records nothing.
  int copyFrom(const GRCdisplay& source, const GRCpoint& sourcePos, const GRCpoint& destPos,
               const GRCpoint& size);
  // Orientation 0 straight, 1 mirrored top to bottom, 2 left to right, 3 quarter turn
  // clockwise, 4 anticlockwise, 5 half turn (any other code is 0). With the anchor, block
  // pixel (0, 0) lands on destination. A source stride below the block width is the
  // block width.
  int blit(const GRCpoint& sourcePos, const GRCpoint& sourceSize, const uint32_t* source,
           int32_t sourceStride, const GRCpoint& destination, uint32_t orientation, bool anchor,
           bool opaque, uint32_t colourKey);
  // The same with a filter (or a plain store) for every pixel whose mask byte is set.
  int blitFiltered(const GRCpoint& sourcePos, const GRCpoint& sourceSize, const uint32_t* source,
                   int32_t sourceStride, const GRCpoint& destination, uint32_t orientation,
                   bool anchor, GRCfilter* filter, const uint8_t* mask);
  // The straight blits of pictures: every source pixel but those equal to key, or every
  // pixel through the filter (block coordinates; a plain copy without one). Cut at the
  // right and bottom edges; 0, kGrcBadArgument, kGrcNoPixels or kGrcNothingLeft.
  int blitKey(const GRCpoint& sourcePos, const GRCpoint& size, const uint32_t* source,
              int32_t sourceStride, const GRCpoint& destination, uint32_t key) {
    return blit(sourcePos, size, source, sourceStride, destination, 0, false, false, key);
  }
  int blitFilter(const GRCpoint& sourcePos, const GRCpoint& size, const uint32_t* source,
                 int32_t sourceStride, const GRCpoint& destination, GRCfilter* filter) {
    return blitFiltered(sourcePos, size, source, sourceStride, destination, 0, false, filter,
                        nullptr);
  }
  // The view onto the rectangle at position of that size when it lies wholly inside.
  bool viewRect(QNTpicVbase& view, const GRCpoint& position, const GRCpoint& size);
  // Debugging aid: a 1-pixel box over every dirty slot and over their bounds.
  void outlineDirty(uint32_t boundsColour, uint32_t slotColour);

  // The shapes' pixel writers; each writes only what lies inside the display.
  bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // One pixel; a filter gets the display coordinates.
  void put(int64_t x, int64_t y, uint32_t colour, GRCfilter* filter = nullptr);
  // An area, row by row; a filter gets coordinates relative to filterOrigin.
  void fillArea(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour, GRCfilter* filter,
                const GRCpoint& filterOrigin);
  // Runs of n pixels to the right and downwards, the filter with display coordinates.
  void hRun(int64_t x, int64_t y, int64_t n, uint32_t colour, GRCfilter* filter) {
    fillArea(x, y, n, 1, colour, filter, {});
  }
  void vRun(int64_t x, int64_t y, int64_t n, uint32_t colour, GRCfilter* filter) {
    fillArea(x, y, 1, n, colour, filter, {});
  }
  // Records r in the dirty list.
  void record(const GRCrect& r) { dirty_.add(r); }
  void record(int64_t x, int64_t y, int64_t w, int64_t h) {
    dirty_.add(GRCrect(grcWrap(x), grcWrap(y), grcWrap(w), grcWrap(h)));
  }

 private:
  struct Block;
  template <class Store>
  int blitBlock(const Block& block, bool blockCoordinates, Store store);

  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t* pixels_ = nullptr;
  bool ownsPixels_ = false;
  std::unique_ptr<uint8_t[]> mask_;
  GRCdirtyList dirty_;
};
