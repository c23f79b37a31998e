/*
 * Animates a group of level meters that bounces over a black screen, and draws a volume bar that
 * hides itself. In the saver, layout() picks a random position and step for the current group
 * size, tick() moves the group and draws a new step at an edge, and placeMeters() turns the
 * group's position into four meter positions. The timer drives tick() only after run(true),
 * whereas setLevels() works whether or not the animation runs. The overlay is its own timer:
 * show() arms it and its expiry hides the window.
 */
#include "app/ui/calls/R7ssaver.h"

#include <cstdlib>

#include "app/ui/framework/R7sysifc.h"
#include "graphics/GRCboxF.h"
#include "graphics/GRCtext.h"
#include "widgets/WICcMeter.h"

namespace {

// One colour per pixel row across a bar: white at the top, darker towards the bottom.
constexpr uint32_t kMeterPattern[] = {0xFFFFFF, 0xDDDDDD, 0xBBBBBB, 0x999999, 0x777777, 0x555555};
// The sign of a new step: positive when the low twelve bits are above this.
constexpr int kSignThreshold = 2046;
constexpr int32_t kMeterGap = 1;
constexpr uint32_t kBlack = 0;
constexpr uint32_t kWhite = 15;

// The masked value is 0 to 4095: the 2049 values from 2047 up give a positive step and the 2047
// values from 0 to 2046 a negative one, so the directions are nearly even.
int32_t signedStep(int magnitude, int sign) {
  return (sign & 0xFFF) > kSignThreshold ? magnitude : -magnitude;
}

}  // namespace

R7ssaver::R7ssaver(Random random)
    : random_(random ? std::move(random) : Random([] { return std::rand(); })) {
  timer.agent = this;
  for (WICcMeter*& meter : meters) {
    meter = new WICcMeter();
    meter->setSize({meterWidth, meterHeight});
    meter->setStyle(WICcMeter::kRightwards, kMeterPattern);
  }
  for (WICcMeter* meter : meters) add(meter, true, true);
  // Must follow the loops above, since layout() dereferences the four meters to place them and to
  // show or hide the right pair.
  layout();
}

R7ssaver::~R7ssaver() { timer.stop(); }

void R7ssaver::drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& area) {
  GRCboxF box({origin.x + area.x, origin.y + area.y}, {area.w, area.h}, kBlack);
  display.draw(box);
}

// With the default meters this is 60 pixels for the left pair alone and 2 * 60 + 1 = 121 with both
// pairs.
int32_t R7ssaver::groupWidth() const { return connected ? 2 * meterWidth + kMeterGap : meterWidth; }

int32_t R7ssaver::groupHeight() const { return 2 * meterHeight + kMeterGap; }

void R7ssaver::layout() {
  // The ranges count the allowed top left positions: 256 - 60 = 196 across without a call, 256 -
  // 121 = 135 with one, and 64 - 21 = 43 down. They are divisors below, so the group must stay
  // smaller than the display in both directions.
  bounce.rangeX = kDisplayWidth - groupWidth();
  bounce.rangeY = kDisplayHeight - groupHeight();
  bounce.maxStepX = kMaxStepX;
  bounce.maxStepY = kMaxStepY;
  bounce.x = random_() % bounce.rangeX;
  bounce.y = random_() % bounce.rangeY;
  // The first steps after a layout take each other's limit: up to 3 across, 5 up or down.
  int magnitude = random_() % bounce.maxStepY + 1;
  bounce.stepX = signedStep(magnitude, random_());
  magnitude = random_() % bounce.maxStepX + 1;
  bounce.stepY = signedStep(magnitude, random_());
  placeMeters();
  const int code = connected ? kWicShow : kWicHide;
  meters[2]->notify(code, meters[2]);
  meters[3]->notify(code, meters[3]);
}

// Tries the step first and commits it only when the group stays inside. At x 193 with step 4 and
// range 196 the result 197 is out, so a new step between -5 and -1 is drawn; with -3 the group
// goes from 193 to 190. New steps are at least one pixel, so the group never sticks to an edge.
void R7ssaver::tick() {
  int32_t x = bounce.x + bounce.stepX;
  int32_t y = bounce.y + bounce.stepY;
  bool turned = false;
  if (x < 0) {
    bounce.stepX = random_() % bounce.maxStepX + 1;
    turned = true;
  } else if (x >= bounce.rangeX) {
    bounce.stepX = -(random_() % bounce.maxStepX) - 1;
    turned = true;
  }
  if (y < 0) {
    bounce.stepY = random_() % bounce.maxStepY + 1;
    turned = true;
  } else if (y >= bounce.rangeY) {
    bounce.stepY = -(random_() % bounce.maxStepY) - 1;
    turned = true;
  }
  // Both axes start again from the old position; the one that did not turn keeps its step and gets
  // the same result as before.
  if (turned) {
    x = bounce.x + bounce.stepX;
    y = bounce.y + bounce.stepY;
  }
  bounce.x = x;
  bounce.y = y;
  placeMeters();
}

void R7ssaver::placeMeters() {
  const int32_t right = meterWidth + kMeterGap;
  const int32_t below = meterHeight + kMeterGap;
  // Same order as meters[]: with the default sizes the offsets are (0,0), (0,11), (61,0) and
  // (61,11). The right pair is moved along even while hidden.
  const GRCpoint offsets[4] = {{0, 0}, {0, below}, {right, 0}, {right, below}};
  for (int i = 0; i < 4; ++i) {
    meters[i]->x = bounce.x + offsets[i].x;
    meters[i]->y = bounce.y + offsets[i].y;
    meters[i]->notify(kWicChanged, meters[i]);
  }
}

void R7ssaver::onTimer(WICtimer* /*timer*/) {
  tick();
  // Each step arms the next one, so the animation goes on until run(false).
  timer.start(kStepMs);
}

void R7ssaver::setConnected(bool on) {
  // Without this a repeated state would make the group jump to a new random place.
  if (on == connected) return;
  connected = on;
  layout();
}

void R7ssaver::setLevels(const int32_t a[2], const int32_t b[2]) {
  // The left pair comes first in meters[], hence b before a.
  const int32_t values[4] = {b[0], b[1], a[0], a[1]};
  for (int i = 0; i < 4; ++i) {
    // Maps -400..0 to 0..1: -100 gives 300 / 400 = 0.75. The cast keeps the division from being
    // done in integers.
    meters[i]->setLevel((values[i] - kLevelFloor) / static_cast<double>(-kLevelFloor));
  }
}

void R7ssaver::run(bool on) { timer.start(on ? kStepMs : 0); }

// The volume overlay

R7volumeWin::R7volumeWin(R7sysifc* model) : sysifc(model), font_(model->font("F9x5p")) {
  x = 28;
  y = 17;
  setSize({200, 25});
  bar.setSize({200, 25});
  bar.setColors(0x1000000, 15, 7, 0, 15);
  bar.label.setLibrary(&model->fonts);
  (void)bar.label.setFont("F9x5p", 0);
}

R7volumeWin::~R7volumeWin() { stop(); }

void R7volumeWin::onTimer(uint64_t /*now*/) { notify(kWicHide, this); }

// Sets the bar and the hide time but does not raise the overlay; R7desktop::showVolume() does that
// by activating it. A further call starts the 700 ms again.
void R7volumeWin::show(double level) {
  if (level >= 0) {
    bar.setValue(level);
    notify(kWicChanged, this);
  }
  start(kShownMs);
}

const char* R7volumeWin::sourceLabel() const {
  return sysifc->headphoneSource.get() != 0 ? "Xmt Audio" : "Rcv Audio";
}

void R7volumeWin::draw(GRCdisplay& display, const GRCpoint& origin) {
  bar.draw(display, origin);
  GRCtext text;
  text.setFont(&font_, 0);
  text.setColors(kWhite, 0x1000000, 0);
  text.setText(sourceLabel());
  // On the side away from the bar's percentage, which stands in the larger part: right
  // of a bar above one half, left of a shorter one.
  if (bar.value() > 0.5) {
    // The box keeps its origin but is 20 pixels narrower, 180 of 200, which holds the label off
    // the right edge; the other branch shifts the origin instead.
    text.place(origin, {width - kLabelInset, height}, 2, 1);
  } else {
    text.place({origin.x + kLabelInset, origin.y}, {width - kLabelInset, height}, 0, 1);
  }
  display.draw(text);
}
