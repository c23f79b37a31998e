// A drawable that shows a picture somebody else owns, or a rectangle of it, aligned at
// its start, centre or end around its position, leaving out the pixels equal to its key
// or through a filter. Drawn only while both suppress flags are 0. Owns nothing.
#pragma once

#include <cstdint>

#include "graphics/GRCdrawable.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCrect.h"

class GRCfilter;
class QNTpicCbase;

class GRCqkPicture2 : public GRCdrawPos {
 public:
  enum Align : uint8_t { kStart = 0, kCentre = 1, kEnd = 2 };

  GRCqkPicture2() = default;
  GRCqkPicture2(const GRCpoint& position, const QNTpicCbase* view)
      : GRCdrawPos(position), view_(view) {}

  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  void setView(const QNTpicCbase* view) { view_ = view; }
  const QNTpicCbase* view() const { return view_; }
  void setAlign(uint8_t horizontal, uint8_t vertical) {
    alignX_ = horizontal;
    alignY_ = vertical;
  }
  // All 0: the whole picture.
  void setSource(const GRCrect& source) { source_ = source; }
  const GRCrect& source() const { return source_; }
  void setSuppress(int32_t first, int32_t second) {
    suppress_[0] = first;
    suppress_[1] = second;
  }
  void setKey(uint32_t key) { key_ = key; }
  void setFilter(GRCfilter* filter) { filter_ = filter; }

  // The view's size, (0, 0) without a view.
  GRCpoint size() const;
  GRCrect bounds() const { return {position(), size()}; }

 private:
  static int32_t aligned(int32_t at, int32_t length, uint8_t align);

  uint32_t key_ = kGrcKeepPixel;
  const QNTpicCbase* view_ = nullptr;
  uint8_t alignX_ = kStart;
  uint8_t alignY_ = kStart;
  GRCrect source_;
  int32_t suppress_[2] = {0, 0};
  GRCfilter* filter_ = nullptr;
};
