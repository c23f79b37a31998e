// A bitmap font over font data read in place (never copied): height, descent, fixed
// width (0 for a proportional font), bytes per glyph row, last code, then one glyph per
// code from 32 (a width byte first in a proportional font; rows with the most
// significant bit leftmost). Measures characters and draws them through a glyph cache of
// its own, in one blit each. Not a text layout: that is GRCtext.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GRCpoint.h"

class GRCdisplay;
class QNTastr;

class GRCfont {
 public:
  GRCfont() = default;
  // Shares the other font's data, with a cache of its own.
  GRCfont(const GRCfont& other);
  GRCfont& operator=(const GRCfont& other);

  // Writes the glyph's cell (foreground on ink, background elsewhere) at position of a
  // buffer with rows stride pixels apart; the glyph's width, 0 (nothing written) for a
  // code outside the font.
  virtual int renderGlyph(int code, uint32_t* pixels, const GRCpoint& position, int32_t stride,
                          uint32_t foreground, uint32_t background);
  virtual ~GRCfont() = default;
  // Attaches data (or none) and builds the cache; a failed allocation leaves the font empty.
  virtual void setData(const uint8_t* data);
  // Draws one character with its cell extending from pen in the direction of writing
  // (a display blit code), pixels equal to transparentKey left out, and moves the pen by
  // its width. The out values (either may be null) tell the rows above the underline and
  // the underline rows. The blit's result; 0 when nothing was drawn.
  virtual int drawChar(int code, GRCdisplay& display, GRCpoint& pen, uint32_t orientation,
                       bool underline, uint32_t foreground, uint32_t background,
                       uint32_t transparentKey, int* rowsAbove, int* underlineRows);

  void assign(const GRCfont* other) { setData(other != nullptr ? other->data_ : nullptr); }
  // 0 without data and for codes outside 32..last (bytes read as signed: 128..255 too).
  int charWidth(int code) const;
  int textWidth(const char* text, int spacing) const;
  // Where text must be cut to fit limit pixels with suffix after it; -1 when it fits.
  int fitIndex(const char* text, int spacing, int limit, const char* suffix) const;
  // Shortens text to width pixels: its first fitIndex characters and the suffix, or
  // nothing when not one character fits before it. 1 when the text was left unchanged.
  int fitText(QNTastr& text, int spacing, int width, const char* suffix) const;
  bool isValid() const;
  // The validity test of a font block.
  static bool isValidData(const uint8_t* data);

  const uint8_t* data() const { return data_; }
  int height() const { return data_ != nullptr ? data_[0] : 0; }
  int descent() const { return data_ != nullptr ? int8_t(data_[1]) : 0; }
  int fixedWidth() const { return data_ != nullptr ? int8_t(data_[2]) : 0; }
  int bytesPerRow() const { return data_ != nullptr ? int8_t(data_[3]) : 0; }
  int lastChar() const { return data_ != nullptr ? data_[4] : 0; }
  int16_t glyphStride() const { return stride_; }
  int16_t maxWidth() const { return maxWidth_; }
  // Pixels of the glyph cache (height x maximum width).
  int cacheSize() const { return cacheSize_; }
  // Underline rows for a descent: 1 for 1, half of it for 2 or more, else none.
  static int underlineRowsFor(int descent);

 private:
  const uint8_t* glyph(int code) const;

  const uint8_t* data_ = nullptr;
  int16_t stride_ = 0;
  std::unique_ptr<uint32_t[]> cache_;
  int cacheSize_ = 0;
  int16_t maxWidth_ = 0;
};
