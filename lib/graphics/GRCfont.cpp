/*
 * Measures and draws characters from font data read in place. setData derives the glyph stride and
 * the widest glyph and sizes the cache from them, so it has to run before anything can be drawn.
 * drawChar renders a glyph into that cache, lays the underline over it, blits the cell and moves
 * the pen; each call overwrites the glyph before it.
 */
#include "graphics/GRCfont.h"

#include <algorithm>
#include <new>

#include "QNFTlib/strings/QNTastr.h"
#include "graphics/GRCdisplay.h"

GRCfont::GRCfont(const GRCfont& other) { setData(other.data_); }

GRCfont& GRCfont::operator=(const GRCfont& other) {
  if (this != &other) setData(other.data_);
  return *this;
}

void GRCfont::setData(const uint8_t* data) {
  data_ = data;
  stride_ = 0;
  maxWidth_ = 0;
  cache_.reset();
  cacheSize_ = 0;
  if (data_ == nullptr) return;
  // 16 rows of 2 bytes make a stride of 32; a proportional font adds 1 below for the width byte
  // before each glyph.
  stride_ = int16_t(height() * bytesPerRow());
  if (fixedWidth() != 0) {
    maxWidth_ = int16_t(fixedWidth());
  } else {
    stride_ = int16_t(stride_ + 1);
    for (int code = 32; code <= lastChar(); ++code) {
      maxWidth_ = std::max<int16_t>(maxWidth_, *glyph(code));
    }
  }
  const int pixels = height() * std::max<int>(maxWidth_, 0);
  // At least one pixel is requested, so that a null cache_ means only no data or a failed
  // allocation, never a font of zero width.
  cache_.reset(new (std::nothrow) uint32_t[size_t(std::max(pixels, 1))]);
  if (!cache_) {
    data_ = nullptr;
    stride_ = maxWidth_ = 0;
    return;
  }
  cacheSize_ = pixels;
}

// The header takes 5 bytes and codes start at 32: with stride 33, code 65 lies at 5 + 33 * 33 =
// 1094. There is no range check here, so callers test the code first.
const uint8_t* GRCfont::glyph(int code) const { return data_ + 5 + ptrdiff_t(code - 32) * stride_; }

int GRCfont::charWidth(int code) const {
  if (data_ == nullptr || code < 32 || code > lastChar()) return 0;
  return fixedWidth() != 0 ? fixedWidth() : *glyph(code);
}

int GRCfont::textWidth(const char* text, int spacing) const {
  if (data_ == nullptr || text == nullptr) return 0;
  int width = 0;
  // Spacing follows the last character too: two 8-pixel characters with spacing 1 measure 18.
  for (const char* p = text; *p != '\0'; ++p) width += charWidth(int8_t(*p)) + spacing;
  return width;
}

int GRCfont::fitIndex(const char* text, int spacing, int limit, const char* suffix) const {
  if (text == nullptr || *text == '\0') return -1;
  int suffixWidth = 0;
  if (suffix != nullptr) {
    for (const char* p = suffix; *p != '\0'; ++p) suffixWidth += charWidth(int8_t(*p)) + spacing;
  }
  int answer = -1;
  int left = 0;
  for (int i = 0; text[i] != '\0'; ++i) {
    const int right = left + charWidth(int8_t(text[i]));
    // The first index that leaves no room for the suffix is remembered, but counts only if the
    // text itself overflows later. With 8-pixel characters, no spacing, an 8-pixel suffix and
    // limit 30, index 2 is noted (24 + 8 > 30) and returned at index 3 (32 > 30).
    if (answer < 0 && right + suffixWidth > limit) answer = i;
    if (right > limit) return answer;
    left = right + spacing;
  }
  return -1;
}

int GRCfont::fitText(QNTastr& text, int spacing, int width, const char* suffix) const {
  const int n = fitIndex(text.text(), spacing, width, suffix);
  if (n < 0) return 1;
  if (n == 0) {
    text.clear();
    return 0;
  }
  QNTastr shortened = QNTastr::left(text, n);
  if (suffix != nullptr) shortened.append(suffix);
  text = shortened;
  return 0;
}

bool GRCfont::isValidData(const uint8_t* data) {
  if (data == nullptr) return false;
  const int height = data[0];
  const int descent = int8_t(data[1]);
  const int fixed = int8_t(data[2]);
  const int bytes = int8_t(data[3]);
  // A row needs a bit for each column of a fixed width, so width 12 takes at least 2 bytes.
  return height >= 3 && height <= 128 && descent >= 0 && descent < height && fixed <= 64 &&
         bytes >= 1 && bytes <= 8 && 8 * bytes >= fixed && data[4] > 32;
}

bool GRCfont::isValid() const { return isValidData(data_); }

int GRCfont::renderGlyph(int code, uint32_t* pixels, const GRCpoint& position, int32_t stride,
                         uint32_t foreground, uint32_t background) {
  const int width = charWidth(code);
  if (width <= 0) return 0;
  const uint8_t* rows = glyph(code) + (fixedWidth() != 0 ? 0 : 1);
  const int bytes = bytesPerRow();
  // Columns beyond the row's bytes (a width above 8 x bytes per row) have no ink.
  const int used = std::clamp(bytes, 0, 8);
  for (int r = 0; r < height(); ++r) {
    const uint8_t* row = rows + ptrdiff_t(r) * bytes;
    uint64_t bits = 0;
    // Byte 0 lands in bits 63 to 56, so that shifting left by x brings the ink bit of column x to
    // the top.
    for (int b = 0; b < used; ++b) bits |= uint64_t(row[b]) << (56 - 8 * b);
    uint32_t* out = pixels + ptrdiff_t(position.y + r) * stride + position.x;
    for (int x = 0; x < width; ++x) {
      // The test of x comes first because shifting a 64-bit value by 64 or more is undefined.
      const bool ink = x < 64 && ((bits << x) >> 63) != 0;
      out[x] = ink ? foreground : background;
    }
  }
  return width;
}

int GRCfont::underlineRowsFor(int descent) {
  if (descent == 1) return 1;
  return descent >= 2 ? descent / 2 : 0;
}

int GRCfont::drawChar(int code, GRCdisplay& display, GRCpoint& pen, uint32_t orientation,
                      bool underline, uint32_t foreground, uint32_t background,
                      uint32_t transparentKey, int* rowsAbove, int* underlineRows) {
  const int width =
      cache_ ? renderGlyph(code, cache_.get(), GRCpoint(), maxWidth_, foreground, background) : 0;
  const int lines = underline ? underlineRowsFor(descent()) : 0;
  if (rowsAbove != nullptr) *rowsAbove = height() - lines;
  if (underlineRows != nullptr) *underlineRows = lines;
  if (width == 0) return 0;
  // The underline replaces the bottom rows of the cached cell, so it must come after rendering and
  // before the blit.
  for (int r = height() - lines; r < height(); ++r) {
    std::fill_n(&cache_[size_t(r) * size_t(maxWidth_)], width, foreground);
  }
  // Every cell pixel is the foreground or the background: when neither is the key, the
  // keyed copy stores them all, as the opaque one does faster.
  const bool opaque = transparentKey != foreground && transparentKey != background;
  const int result = display.blit(GRCpoint(), GRCpoint(width, height()), cache_.get(), maxWidth_,
                                  pen, orientation, true, opaque, transparentKey);
  // The pen moves by the full width whatever the blit returned, so text that runs off the display
  // keeps its spacing.
  switch (orientation) {
    case 2:
    case 5: pen.x -= width; break;
    case 3: pen.y += width; break;
    case 4: pen.y -= width; break;
    default: pen.x += width; break;
  }
  return result;
}
