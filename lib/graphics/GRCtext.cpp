/*
 * Lays out and draws text whose style can change in mid-line through codes that begin with a tab.
 * draw() measures the whole text for the vertical alignment and then calls drawLine() for one line
 * after another, which measures its own line for the horizontal alignment. Measuring and drawing
 * both read codes through applyCode() into a temporary Style, so the object's settings stay
 * untouched. The end of a draw is kept in drawn_ and advance_, from which continueAfter() lets the
 * next text follow on.
 */
#include "graphics/GRCtext.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/GRCdisplay.h"
#include "graphics/GRCerrors.h"

namespace {

constexpr char kTab = '\t';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

bool endsLine(char c) { return c == kCr || c == kLf || c == '\0'; }

// Moves p along the direction of writing of orientation by n pixels.
void alongLine(GRCpoint& p, uint32_t orientation, int n) {
  // With 2 and 5 the text runs to the left, with 3 down, with 4 up and otherwise to the right.
  switch (orientation) {
    case 2:
    case 5: p.x -= n; break;
    case 3: p.y += n; break;
    case 4: p.y -= n; break;
    default: p.x += n; break;
  }
}

// Moves p from one line to the next by n pixels.
void acrossLines(GRCpoint& p, uint32_t orientation, int n) {
  switch (orientation) {
    case 2:
    case 5: p.y -= n; break;
    case 3: p.x -= n; break;
    case 4: p.x += n; break;
    default: p.y += n; break;
  }
}

// Fills the gap of s pixels after a glyph whose cell has a rows above its underline and
// u underline rows, and moves the pen past it.
void fillGap(GRCdisplay& display, GRCpoint& p, uint32_t orientation, int s, int a, int u,
             const GRCtext::ColourPair& pair) {
  const bool background = pair.background != kGrcNoColour;
  const bool foreground = pair.foreground != kGrcNoColour && u != 0;
  switch (orientation) {
    case 2: p.x -= s; return;
    case 3:
      // The cell extends leftwards from the pen column: a 10 and u 2 put the background at p.x - 9
      // to p.x and the underline at p.x - 11 and p.x - 10.
      if (background) display.fillRect(p + GRCpoint(1 - a, 0), a, s, pair.background);
      if (foreground) display.fillRect(p + GRCpoint(1 - a - u, 0), u, s, pair.foreground);
      p.y += s;
      return;
    case 4:
      // The pen moves first, because the writing runs towards smaller coordinates and the gap ends
      // at the old pen pixel.
      p.y -= s;
      if (background) display.fillRect(p + GRCpoint(0, 1), a, s, pair.background);
      if (foreground) display.fillRect(p + GRCpoint(a, 1), u, s, pair.foreground);
      return;
    case 5:
      p.x -= s;
      if (background) display.fillRect(p + GRCpoint(1, 1 - a), s, a, pair.background);
      if (foreground) display.fillRect(p + GRCpoint(1, 1 - a - u), s, u, pair.foreground);
      return;
    default:
      if (background) display.fillRect(p, s, a, pair.background);
      if (foreground) display.fillRect(p + GRCpoint(0, a), s, u, pair.foreground);
      p.x += s;
      return;
  }
}

int shiftFor(int alignment, int extent) {
  if (alignment == 1) return extent >> 1;
  return alignment == 2 ? extent : 0;
}

}  // namespace

void GRCtext::copyText(const char* text) {
  if (text == nullptr) {
    ownedText_.reset();
    text_ = nullptr;
    return;
  }
  const size_t n = std::strlen(text) + 1;
  // Copied before the old buffer is released, so text may point into the text already owned.
  auto copy = std::make_unique<char[]>(n);
  std::memcpy(copy.get(), text, n);
  ownedText_ = std::move(copy);
  text_ = ownedText_.get();
}

void GRCtext::setFont(GRCfont* font, int slot) {
  if (slot >= 0 && slot < kSlots) fonts_[slot] = font;
}

void GRCtext::setColors(uint32_t foreground, uint32_t background, int slot) {
  if (slot >= 0 && slot < kSlots) colours_[slot] = {foreground, background};
}

void GRCtext::setColorPair(const ColourPair& pair, int slot) {
  if (slot >= 0 && slot < kSlots) colours_[slot] = pair;
}

void GRCtext::setColorSlot(int slot) {
  if (slot >= 0 && slot < kSlots) colourSlot_ = int16_t(slot);
}

void GRCtext::setOrientation(uint32_t code) {
  // 1 is taken as 0; a code above 5 leaves the orientation as it was.
  if (code == 1) code = 0;
  if (code <= 5) orientation_ = code;
}

void GRCtext::setAlign(int horizontal, int vertical) {
  // A value out of range keeps that axis as it was, so -1 can be passed to change the other one
  // alone.
  if (horizontal >= 0 && horizontal < 3) hAlign_ = uint16_t(horizontal);
  if (vertical >= 0 && vertical < 3) vAlign_ = uint16_t(vertical);
}

// Resets the settings each line starts from; the fonts and colour pairs in the slots stay.
void GRCtext::resetStyle() {
  fontSlot_ = colourSlot_ = 0;
  orientation_ = 0;
  lineSpacing_ = 0;
  hAlign_ = vAlign_ = 0;
  underline_ = false;
  letterSpacing_ = 1;
}

// A slot number out of range gives the current font, but a slot without a valid font gives null
// and leaves the selection alone.
GRCfont* GRCtext::selectFont(int slot) {
  if (slot < 0 || slot >= kSlots) return fonts_[fontSlot_];
  if (fonts_[slot] == nullptr || !fonts_[slot]->isValid()) return nullptr;
  fontSlot_ = int16_t(slot);
  return fonts_[slot];
}

void GRCtext::place(const GRCpoint& boxPos, const GRCpoint& boxSize, int horizontal, int vertical) {
  setAlign(horizontal, vertical);
  // Reads the member, not the argument, so a value that setAlign() refused means the alignment
  // already in force.
  x = boxPos.x + shiftFor(hAlign_, boxSize.x);
  y = boxPos.y + shiftFor(vAlign_, boxSize.y);
}

// Returns how many characters the code takes, or 0 when the text ends inside it. An LF inside a
// code sets lineEnd and is counted. An unknown letter takes 2 characters and changes nothing; a
// known one takes 3 even when its value is not usable. A minus goes back to the object's own
// setting, but for the underline it means off.
int GRCtext::applyCode(const char* p, Style& style, bool& lineEnd) const {
  lineEnd = false;
  const char letter = p[1];
  if (letter == '\0') return 0;
  if (letter == kLf) {
    lineEnd = true;
    return 2;
  }
  if (letter != 'f' && letter != 's' && letter != 'c' && letter != 'u') return 2;
  const char value = p[2];
  if (value == '\0') return 0;
  if (value == kLf) {
    lineEnd = true;
    return 3;
  }
  const int digit = value - '0';
  switch (letter) {
    case 'f':
      if (value == '-') {
        style.font = fontSlot_;
      } else if (digit >= 0 && digit < kSlots && fonts_[digit] != nullptr) {
        style.font = digit;
      }
      break;
    case 's':
      if (value == '-') {
        style.spacing = letterSpacing_;
      } else if (digit >= 0 && digit <= 9) {
        style.spacing = digit;
      }
      break;
    case 'c':
      if (value == '-') {
        style.colour = colourSlot_;
      } else if (digit >= 1 && digit < kSlots) {
        style.colour = digit;
      }
      break;
    default:
      if (value == '+' || value == '-') style.underline = value == '+';
      break;
  }
  return 3;
}

// Each character adds its width and the spacing after it, and lastSpacing lets the caller take the
// final one off: three glyphs 5 wide with spacing 1 give 18, of which 17 show. A code counts as
// one item towards itemLimit; a limit of 0 or less means none.
GRCpoint GRCtext::measure(const char* text, bool singleLine, int* lastSpacing,
                          int itemLimit) const {
  if (lastSpacing != nullptr) *lastSpacing = 0;
  const char* p = text != nullptr ? text : text_;
  if (p == nullptr || fonts_[fontSlot_] == nullptr) return {};
  Style style{fontSlot_, colourSlot_, letterSpacing_, underline_};
  int widest = 0;
  int height = 0;
  int lineWidth = 0;
  int lineHeight = 0;
  int last = 0;
  for (int items = 0; *p != '\0' && (itemLimit <= 0 || items < itemLimit); ++items) {
    if (*p == kTab) {
      bool lineEnd = false;
      const int taken = applyCode(p, style, lineEnd);
      if (taken == 0) break;
      p += taken;
      continue;
    }
    const char c = *p++;
    if (c == kCr || c == kLf) {
      if (singleLine) break;
      widest = std::max(widest, lineWidth);
      height += lineHeight + lineSpacing_;
      lineWidth = lineHeight = 0;
      style = {fontSlot_, colourSlot_, letterSpacing_, underline_};
    }
    const GRCfont* font = fonts_[style.font];
    lineWidth += (font != nullptr ? font->charWidth(int8_t(c)) : 0) + style.spacing;
    if (font != nullptr) lineHeight = std::max(lineHeight, font->height());
    last = style.spacing;
  }
  widest = std::max(widest, lineWidth);
  if (lineWidth != 0) height += lineHeight + lineSpacing_;
  if (lastSpacing != nullptr) *lastSpacing = last;
  return {widest, height};
}

GRCtext::DrawObserver GRCtext::drawObserver = nullptr;

void GRCtext::draw(GRCdisplay& display, const GRCpoint& anchor) {
  const GRCfont* font = fonts_[fontSlot_];
  if (text_ == nullptr || *text_ == '\0' || font == nullptr || !font->isValid()) {
    advance_ = {};
    return;
  }
  if (drawObserver != nullptr) drawObserver(*this, anchor);
  const GRCpoint extent = measure(text_, false, nullptr, 0);
  const int shift = shiftFor(vAlign_, extent.y);
  GRCpoint start = anchor;
  switch (orientation_) {
    // The block moves against the direction in which its lines follow one another.
    case 2:
    case 5: start.y += shift; break;
    case 3: start.x += shift; break;
    case 4: start.x -= shift; break;
    default: start.y -= shift; break;
  }
  GRCpoint lineStart = start;
  int endX = anchor.x;
  for (const char* p = text_;;) {
    GRCpoint pen = lineStart;
    int lineHeight = 0;
    const char* stop = drawLine(display, p, pen, lineHeight);
    endX = pen.x;
    acrossLines(lineStart, orientation_, lineHeight + lineSpacing_);
    if (*stop == '\0') break;
    // Skips a single character, so CR followed by LF ends two lines, the second of them empty.
    p = stop + 1;
  }
  // With the anchor at x 50 and the last line's pen ending at 67, the advance is 17.
  if (orientation_ == 0) advance_ = {endX - anchor.x, 0};
}

const char* GRCtext::drawLine(GRCdisplay& display, const char* text, GRCpoint& pen,
                              int& lineHeight) {
  int last = 0;
  // The spacing behind the last glyph does not count for the alignment.
  const int width = measure(text, true, &last, 0).x - last;
  alongLine(pen, orientation_, -shiftFor(hAlign_, width));
  Style style{fontSlot_, colourSlot_, letterSpacing_, underline_};
  ColourPair pair = colours_[style.colour];
  const uint32_t key = pair.foreground == kGrcNoColour || pair.background == kGrcNoColour
                           ? kGrcNoColour
                           : kGrcKeepPixel;
  bool drawnOne = false;
  int above = 0;  // of the glyph before
  int under = 0;
  lineHeight = 0;
  const char* p = text;
  for (;;) {
    if (*p == kTab) {
      bool lineEnd = false;
      const int taken = applyCode(p, style, lineEnd);
      if (taken == 0) {
        // An unfinished code ends the text: draw() finds the terminator here and stops.
        p += std::strlen(p);
        break;
      }
      pair = colours_[style.colour];
      p += taken;
      if (lineEnd) {
        --p;  // at the LF that ends the line
        break;
      }
      continue;
    }
    const char c = *p;
    // The gap is painted when the next character is reached, so codes in between already apply to
    // it. At the end of the text it is kept only with horizontal alignment 0, where it separates
    // this text from one that follows on.
    if (drawnOne && style.spacing != 0 && !(c == '\0' && hAlign_ != 0)) {
      const int s = style.spacing;
      const int a = style.underline ? above : above + under;
      const int u = style.underline ? under : 0;
      fillGap(display, pen, orientation_, s, a, u, pair);
    }
    if (endsLine(c)) break;
    ++p;
    GRCfont* font = fonts_[style.font];
    if (font == nullptr) continue;
    font->drawChar(int8_t(c), display, pen, orientation_, style.underline, pair.foreground,
                   pair.background, key, &above, &under);
    drawnOne = true;
    lineHeight = std::max(lineHeight, font->height());
  }
  // Gives an empty line the height of the selected font, which draw() has checked.
  if (!drawnOne) lineHeight = fonts_[fontSlot_]->height();
  drawn_ = style;
  return p;
}

// Makes the style at the end of the last draw the object's own. The advance is cleared, so a
// second call does not move the position again.
void GRCtext::continueAfter() {
  fontSlot_ = int16_t(drawn_.font);
  colourSlot_ = int16_t(drawn_.colour);
  letterSpacing_ = uint16_t(drawn_.spacing);
  underline_ = drawn_.underline;
  x += advance_.x;
  y += advance_.y;
  advance_ = {};
}

// Breaks the text in place by writing CR over spaces, which keeps its length. candidate is the
// last space up to which the line fitted: if 5 characters fit, "aa bb cc dd" is cut after "bb" and
// measuring starts again at "cc". A word too wide by itself is not split; the line ends behind it.
void GRCtext::wordWrap(int width, char* text) const {
  if (text == nullptr) return;
  const auto fits = [&](const char* from, const char* to) {
    return textWidth(std::string(from, to).c_str(), true) <= width;
  };
  char* start = text;
  while (*start != '\0') {
    char* candidate = nullptr;
    char* q = start;
    for (;;) {
      while (*q != ' ' && *q != kLf && *q != '\0') ++q;
      if (fits(start, q)) {
        if (*q == ' ') {
          candidate = q++;
          continue;
        }
        if (*q == kLf) {
          start = q + 1;
          break;
        }
        return;
      }
      if (*q == '\0') {
        if (candidate != nullptr) *candidate = kCr;
        return;
      }
      char* cut = candidate != nullptr ? candidate : q;
      // Read before the cut is written, since cut can be q itself and the LF would be gone.
      const bool atLf = *q == kLf;
      *cut = kCr;
      start = atLf ? q + 1 : cut + 1;
      break;
    }
  }
}

// Turns each CR into a space, including any that were there before wrapping.
void GRCtext::unwrap(char* text) {
  if (text == nullptr) return;
  for (char* p = text; *p != '\0'; ++p) {
    if (*p == kCr) *p = ' ';
  }
}

GRCtextf::GRCtextf() {
  // The slots point at the fonts in own_, so the loaders below only have to fill those.
  for (int i = 0; i < kSlots; ++i) fonts_[i] = &own_[i];
}

// Returns 1 when the slot's font was given new data and 0 when nothing changed.
int GRCtextf::setFont(const char* name, int slot) {
  if (library_ == nullptr || name == nullptr || *name == '\0' || slot < 0 || slot >= kSlots) {
    return 0;
  }
  const uint8_t* data = library_->findByName(name);
  if (data == nullptr) return 0;
  own_[slot].setData(data);
  return 1;
}

// The index is left to the library to judge; null counts as not found.
int GRCtextf::setFontByIndex(int index, int slot) {
  if (library_ == nullptr || slot < 0 || slot >= kSlots) return 0;
  const uint8_t* data = library_->findByIndex(index, nullptr);
  if (data == nullptr) return 0;
  own_[slot].setData(data);
  return 1;
}

void GRCtextf::setFontData(const uint8_t* data, int slot) {
  if (slot >= 0 && slot < kSlots) own_[slot].setData(data);
}
