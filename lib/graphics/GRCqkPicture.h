// A drawable picture that owns its pixels: loaded from a BMP or PNG file or filled by the
// caller, drawn whole at its position, leaving out the pixels equal to its key or through
// a filter. Not for pictures somebody else owns (GRCqkPicture2).
#pragma once

#include <cstdint>

#include "QNFTlib/picture/QNTpicture.h"
#include "graphics/GRCdrawable.h"
#include "graphics/GRCerrors.h"

class GRCfilter;

class GRCqkPicture : public QNTpicture, public GRCdrawPos {
 public:
  GRCqkPicture() = default;
  // Position, key, filter and a copy of the pixels.
  GRCqkPicture(const GRCqkPicture& other);
  GRCqkPicture& operator=(const GRCqkPicture&) = delete;
  // Loads the file when the name is not empty; loadResult() says how that went.
  GRCqkPicture(const GRCpoint& position, const char* fileName);

  void draw(GRCdisplay& display, const GRCpoint& origin) override;

  void setKey(uint32_t key) { key_ = key; }
  uint32_t key() const { return key_; }
  void setFilter(GRCfilter* filter) { filter_ = filter; }
  GRCfilter* filter() const { return filter_; }
  int loadResult() const { return loadResult_; }

 private:
  uint32_t key_ = kGrcKeepPixel;  // no pixel has this value: everything is drawn
  GRCfilter* filter_ = nullptr;
  int loadResult_ = 0;
};
