/*
 * A key passes through the translator to a logical code, and the action ends in a notification to
 * the parent, which is how a new colour or position becomes known outside. The colour is stored
 * and drawing only reads it, so repaints look the same until newColour runs.
 */
#include "widgets/WICctrlDemo.h"

#include <random>

#include "graphics/GRCellipseB.h"
#include "graphics/GRCellipseF.h"
#include "widgets/WICkeyxlt.h"

namespace {

// Red, green and blue from three random bytes.
uint32_t randomColour() {
  // Seeded once, on first use, and then shared by all controls of this type.
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<uint32_t> byte(0, 255);
  const uint32_t red = byte(generator);
  const uint32_t green = byte(generator);
  const uint32_t blue = byte(generator);
  return red << 16 | green << 8 | blue;
}

}  // namespace

WICctrlDemo::WICctrlDemo(int32_t a, int32_t b, bool deleteOnClose)
    : colour_(randomColour()), a_(a), b_(b), deleteOnClose_(deleteOnClose) {}

void WICctrlDemo::newColour() {
  colour_ = randomColour();
  notify(kWicChanged, this);
}

bool WICctrlDemo::setFocus(bool /*on*/) {
  newColour();
  return true;
}

void WICctrlDemo::moveTo(const GRCpoint& position) {
  if (position.x < 0 || position.y < 0) return;
  // The sums are 64-bit so that a huge coordinate cannot wrap round and pass. Touching the
  // parent's far edge exactly is accepted.
  if (parent != nullptr && (int64_t{position.x} + width > parent->width ||
                            int64_t{position.y} + height > parent->height))
    return;
  x = position.x;
  y = position.y;
  notify(kWicChanged, this);
}

void WICctrlDemo::onKey(WICkeyMsg& message, bool toAgent) {
  if (toAgent) {
    sendToAgent(message);
    return;
  }
  if (message.handled) return;
  const int code = keyTranslator != nullptr ? keyTranslator->translate(message) : -1;
  if (code < kClose || code > kDown) return;
  // Set before the action, so a move that moveTo refuses still uses up the key.
  message.handled = true;
  static constexpr int32_t kSteps[4][2] = {{-10, 0}, {10, 0}, {0, -10}, {0, 10}};
  switch (code) {
    case kClose:
      notify(kWicGone, this);
      // No member may be touched after this. The base destructor reports kWicGone again if the
      // parent link is still set.
      if (deleteOnClose_) delete this;
      return;
    case kRecolour: newColour(); return;
    case kHide: notify(kWicHide, this); return;
    case kShow: notify(kWicShow, this); return;
    // The four move codes are consecutive and index the step table: kUp is 6, so row 2 gives (0,
    // -10).
    default: moveTo(position() + GRCpoint(kSteps[code - kLeft][0], kSteps[code - kLeft][1]));
  }
}

void WICctrlDemo::draw(GRCdisplay& display, const GRCpoint& origin) {
  if (filled) {
    GRCellipseF shape({0, 0}, size(), colour_);
    display.drawAt(shape, origin);
  } else {
    GRCellipseB shape({0, 0}, size(), colour_, 5);
    display.drawAt(shape, origin);
  }
}
