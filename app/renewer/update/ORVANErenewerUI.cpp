/*
 * Redraws the panel from the step list's changed() hook, with percent() choosing between step text
 * and progress bar. barMode_ remembers the last choice, so the warning and the whole bar are drawn
 * only on a switch. Both modes end in send(), which counts a transfer only when there is a writer.
 * open() has to succeed before the bar has its place and size.
 */
#include "renewer/update/ORVANErenewerUI.h"

#include <cstring>

#include "QNFTlib/print/QNTconsolePrint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "graphics/GRCbuiltinFonts.h"

ORVANErenewerUI::ORVANErenewerUI(QNTprint* console)
    : console_(console != nullptr ? console : &QNTstdPrint), fonts_(kGrcBuiltinFonts) {
  bar_.setColors(0, 15, 15, 0, 15);
  bar_.label.setLibrary(&fonts_);
  bar_.label.setFont(kFont, 0);
  text_.setLibrary(&fonts_);
  text_.setFont(kFont, 0);
  text_.setColors(15, 0, 0);
  text_.setLineSpacing(kLineSpacing);
}

// The display keeps its last frame: nothing is cleared here.
ORVANErenewerUI::~ORVANErenewerUI() { text_.setText(nullptr); }

int ORVANErenewerUI::open() {
  if (const int r = CHfrontpanelR7::open(); r != 0) return r;
  send();
  const int w = canvas().width();
  const int h = canvas().height();
  bar_.x = 20;
  // On a 256 by 64 canvas the bar is 216 wide and 26 high and starts at y 35, which leaves three
  // rows free below it.
  bar_.y = h / 2 + 3;
  bar_.setSize({w - 40, h / 2 - 6});
  return 0;
}

void ORVANErenewerUI::send() {
  if (writer() == nullptr) return;  // no display to send to
  update();
  ++updates_;
}

void ORVANErenewerUI::changed() {
  // With no steps there is no last entry for showLastStep() to read.
  if (count() == 0) return;
  GRCdisplay& display = canvas();
  const int w = display.width();
  const int h = display.height();
  const bool wantBar = percent() >= 0;
  // Either switch clears the canvas, so neither mode leaves remains under the other.
  if (wantBar != barMode_) {
    display.clear(0);
    barMode_ = wantBar;
    if (wantBar) {
      shown_.reset();
      text_.setText(kWarning);
      text_.place({0, 0}, {w, h / 2}, 1, 1);
      display.clear(0);
      display.draw(text_);
      bar_.draw(display, bar_.position());
    }
  }
  if (!barMode_) {
    showLastStep();
    return;
  }
  bar_.setValue(percent() / 100.0);
  bar_.redraw(display, bar_.position());
  send();
}

void ORVANErenewerUI::showLastStep() {
  const SI* last = lastStep();
  *console_ << last->name.text() << " " << last->status.text() << QNmNlFlush;
  const size_t nameLength = std::strlen(last->name.text());
  const size_t statusLength = std::strlen(last->status.text());
  // The two extra bytes are the line break and the closing zero: "Erase" and "OK" need 5 + 2 + 2 =
  // 9.
  auto buffer = std::make_unique<char[]>(nameLength + statusLength + 2);
  std::memcpy(buffer.get(), last->name.text(), nameLength);
  buffer[nameLength] = '\n';
  std::memcpy(buffer.get() + nameLength + 1, last->status.text(), statusLength + 1);
  GRCdisplay& display = canvas();
  text_.wordWrap(display.width(), buffer.get());
  text_.setText(buffer.get());
  text_.place({0, 0}, {display.width(), display.height()}, 1, 1);
  shown_.reset();
  display.clear(0);
  display.draw(text_);
  // Rendered at once: the text drawable keeps no pointer into the freed buffer.
  text_.setText(nullptr);
  send();
}
