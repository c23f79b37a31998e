/*
 * Collects characters in pending_, turns them into a measured line at each flush and paints the
 * stored lines from the top down. flush wraps and measures with the font and spacing of that
 * moment, trim uses the stored heights to drop old lines, and draw uses them again to step
 * downwards.
 */
#include "widgets/WICcScrolltext.h"

#include "QNFTlib/containers/QNTlistIter2.h"
#include "QNFTlib/containers/QNTlistIterC2.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCtext.h"

// The body runs before the members are destroyed, so pending_ and lines_ still exist while the
// fan-outs are left.
WICcScrolltext::~WICcScrolltext() { leaveFanOuts(); }

void WICcScrolltext::setColors(uint32_t text, uint32_t background) {
  textColour_ = text;
  background_ = background;
}

void WICcScrolltext::setSpacing(int32_t letter, int32_t line) {
  letter_ = letter;
  line_ = line;
}

int WICcScrolltext::putc(int c) {
  if (c != '\r') pending_.appendChar(c);
  return 1;
}

int WICcScrolltext::flush(bool /*sync*/) {
  if (!pending_.isEmpty() && pending_.text()[pending_.length() - 1] == '\n') {
    pending_.erase(pending_.length() - 1, 1);
  }
  TI line;
  if (pending_.isEmpty()) {
    // An empty line has no text to measure, so it takes one font height plus the line spacing.
    line.height = font_.height() + line_;
  } else {
    GRCtext text;
    text.setFont(&font_, 0);
    text.setLetterSpacing(static_cast<uint16_t>(letter_));
    text.setLineSpacing(static_cast<int16_t>(line_));
    line.text = pending_;
    text.wordWrap(width - 2 * margin_, line.text.getBuffer(line.text.length()));
    const GRCpoint size = text.measure(line.text.text(), false, nullptr, 0);
    line.width = size.x;
    line.height = size.y;
  }
  lines_.add(line);
  pending_.clear();
  trim();
  notify(kWicChanged, this);
  return 0;
}

// Counts from the newest line backwards until the room is used up. With height 60, margin 5 and
// lines of 12, the room is 50 and four lines (48) stay. A newest line taller than the room is
// dropped too.
void WICcScrolltext::trim() {
  const int32_t room = height - 2 * margin_;
  int32_t kept = 0;
  int32_t sum = 0;
  QNTlistIterC2<TI> newest(lines_);
  for (newest.toLast(); !newest.atEnd(); newest.prev()) {
    sum += newest.get()->height;
    if (sum > room) break;
    ++kept;
  }
  int32_t drop = lines_.count() - kept;
  if (drop <= 0) return;
  QNTlistIter2<TI> oldest(lines_);
  while (drop-- > 0) oldest.remove();
}

void WICcScrolltext::draw(GRCdisplay& display, const GRCpoint& origin) {
  GRCboxF back(origin, size(), background_);
  display.draw(back);
  if (!font_.isValid()) return;
  GRCtext text;
  text.setFont(&font_, 0);
  text.setColors(textColour_, background_, 0);
  text.setLetterSpacing(static_cast<uint16_t>(letter_));
  text.setLineSpacing(static_cast<int16_t>(line_));
  int32_t top = origin.y + margin_;
  QNTlistIterC2<TI> line(lines_);
  for (; !line.atEnd(); line.next()) {
    text.setText(line.get()->text.text());
    text.place({origin.x + margin_, top}, {0, 0}, 0, 0);
    display.draw(text);
    top += line.get()->height;
  }
}
