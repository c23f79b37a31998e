// A string on a display: up to six fonts and six colour pairs, alignment around an
// anchor, letter and line spacing, underline, the text orientations of the display blit
// (0, 2, 3, 4, 5), several lines (CR or LF), and control codes inside the string: TAB f n
// (font slot 0-5, "-" the line's), TAB s n (letter spacing 0-9, "-" the text's), TAB c n
// (colour pair 1-5, "-" the line's), TAB u +/- (underline); any other letter after a TAB
// is skipped. Colours of 0x1000000 are transparent. GRCtextf holds six fonts of its own
// loaded by name from a font library.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GRCdrawable.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCfontlib.h"

class GRCtext : public GRCdrawPos {
 public:
  static constexpr int kSlots = 6;
  struct ColourPair {
    uint32_t foreground = 0;
    uint32_t background = 15;
  };

  GRCtext() = default;
  GRCtext(const GRCtext&) = delete;
  GRCtext& operator=(const GRCtext&) = delete;
  ~GRCtext() override = default;

  // Draws the text at anchor; the advance tells where a text drawn next continues.
  void draw(GRCdisplay& display, const GRCpoint& anchor) override;

  // The shown text, not owned; copyText shows an owned copy instead.
  void setText(const char* text) { text_ = text; }
  void copyText(const char* text);
  const char* text() const { return text_; }

  // Each ignores a slot or value out of range.
  void setFont(GRCfont* font, int slot);
  void setColors(uint32_t foreground, uint32_t background, int slot);
  void setColorPair(const ColourPair& pair, int slot);
  void setColorSlot(int slot);
  void setOrientation(uint32_t code);
  void setLetterSpacing(uint16_t pixels) { letterSpacing_ = pixels; }
  void setUnderline(bool on) { underline_ = on; }
  // 0 start, 1 centre, 2 end; each stored only when below 3.
  void setAlign(int horizontal, int vertical);
  // Low byte horizontal, high byte vertical.
  void setAlign(uint16_t pair) { setAlign(pair & 0xFF, pair >> 8); }
  void setLineSpacing(int16_t pixels) { lineSpacing_ = pixels; }
  void resetStyle();

  // A slot 0-5 whose font is valid becomes the one in use (its font, else none and no
  // change); any other number gives the font in use.
  GRCfont* selectFont(int slot);
  // Anchors the text in a box by the alignments (each stored when below 3).
  void place(const GRCpoint& boxPos, const GRCpoint& boxSize, int horizontal, int vertical);
  // Width and height of text (none: the shown text), of its first line only with
  // singleLine, of at most itemLimit characters and codes (0: all). lastSpacing (may be
  // null) gets the spacing counted after the last character.
  GRCpoint measure(const char* text, bool singleLine, int* lastSpacing, int itemLimit) const;
  int textWidth(const char* text, bool singleLine) const {
    return measure(text, singleLine, nullptr, 0).x;
  }
  int textHeight(const char* text, bool singleLine) const {
    return measure(text, singleLine, nullptr, 0).y;
  }
  // Breaks text in place into lines of at most width pixels: blanks (or an LF where no
  // blank is left) become CR.
  void wordWrap(int width, char* text) const;
  static void unwrap(char* text);
  // The next text continues where and as the last one drawn ended.
  void continueAfter();

  GRCfont* font(int slot) const { return slot >= 0 && slot < kSlots ? fonts_[slot] : nullptr; }
  const ColourPair& colours(int slot) const { return colours_[slot]; }
  uint32_t orientation() const { return orientation_; }
  int horizontalAlign() const { return hAlign_; }
  int verticalAlign() const { return vAlign_; }
  int fontSlot() const { return fontSlot_; }
  int colourSlot() const { return colourSlot_; }
  int letterSpacing() const { return letterSpacing_; }
  bool underline() const { return underline_; }
  int lineSpacing() const { return lineSpacing_; }
  GRCpoint advance() const { return advance_; }

  // Told of each text before it is drawn, while set: the tests' census of a panel's texts.
  using DrawObserver = void (*)(GRCtext& text, const GRCpoint& anchor);
  static DrawObserver drawObserver;

 protected:
  GRCfont* fonts_[kSlots] = {};

 private:
  struct Style {
    int font;
    int colour;
    int spacing;
    bool underline;
  };
  // Draws one line from text at pen; returns where it stopped (CR, LF or NUL) and its
  // height in lineHeight.
  const char* drawLine(GRCdisplay& display, const char* text, GRCpoint& pen, int& lineHeight);
  // Applies the control code at p (a TAB) to style; the characters it takes (0: the
  // string ends inside it).
  int applyCode(const char* p, Style& style, bool& endsLine) const;

  ColourPair colours_[kSlots];
  const char* text_ = nullptr;
  std::unique_ptr<char[]> ownedText_;
  uint32_t orientation_ = 0;
  uint16_t hAlign_ = 0;
  uint16_t vAlign_ = 0;
  int16_t lineSpacing_ = 0;
  int16_t fontSlot_ = 0;
  int16_t colourSlot_ = 0;
  uint16_t letterSpacing_ = 1;
  bool underline_ = false;
  Style drawn_{0, 0, 1, false};
  GRCpoint advance_;
};

class GRCtextf : public GRCtext {
 public:
  GRCtextf();
  // 1, or 0 without a library, with no or an empty name, a slot above 5 or a name the
  // library lacks (the slot is then left as it was).
  int setFont(const char* name, int slot);
  int setFontByIndex(int index, int slot);
  void setFontData(const uint8_t* data, int slot);
  void setLibrary(const GRCfontlibBase* library) { library_ = library; }
  GRCfont& ownFont(int slot) { return own_[slot]; }
  using GRCtext::setFont;

 private:
  GRCfont own_[kSlots];
  const GRCfontlibBase* library_ = nullptr;
};
