// The screen saver and the headphone volume overlay, two display-only windows of the
// desktop that take no keys of their own.
//
// R7ssaver replaces the picture while the front panel is dimmed: a small group of level
// meters on black, the left pair always and the right pair only while a call is
// connected, moved every half second and turned back at the display's edges. Its meters
// keep taking levels while it is hidden, so that it shows current levels at once.
// R7volumeWin shows the headphone level as a bar for 0.7 s after each change, labelled
// with the headphone source ("Rcv Audio" or "Xmt Audio"); it refuses the focus, so the
// keys stay with the window below.
#pragma once

#include <cstdint>
#include <functional>

#include "graphics/GRCfont.h"
#include "widgets/WICcProgress.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICtimer.h"

class R7sysifc;
class WICcMeter;

class R7ssaver : public WICcontainer, public WICtimerAgent {
 public:
  // Draws the next pseudo-random number, 0 .. RAND_MAX.
  using Random = std::function<int()>;

  static constexpr int32_t kStepMs = 500;
  static constexpr int32_t kDisplayWidth = 256;
  static constexpr int32_t kDisplayHeight = 64;
  static constexpr int32_t kMaxStepX = 5;
  static constexpr int32_t kMaxStepY = 3;
  // A level at or below this shows an empty meter, 0 a full one.
  static constexpr int32_t kLevelFloor = -400;

  // The motion of the group, in pixels.
  struct Bounce {
    int32_t rangeX = 0;
    int32_t rangeY = 0;
    int32_t maxStepX = kMaxStepX;
    int32_t maxStepY = kMaxStepY;
    int32_t stepX = 1;
    int32_t stepY = 1;
    int32_t x = 0;
    int32_t y = 0;
  };

  // random: the generator of positions and steps (std::rand unless a test fixes one).
  explicit R7ssaver(Random random = {});
  ~R7ssaver() override;

  // Black under the area.
  void drawBackground(GRCdisplay& display, const GRCpoint& origin, const GRCrect& area) override;
  // One animation step, then the timer again.
  void onTimer(WICtimer* timer) override;

  // A change lays the group out again with new random position and steps.
  void setConnected(bool on);
  // a: the right pair (M3, M4), b: the left pair (M1, M2); each value in the meters'
  // scale, -400 (empty) .. 0 (full).
  void setLevels(const int32_t a[2], const int32_t b[2]);
  // Starts or stops the animation.
  void run(bool on);

  // The group's size as it is laid out now.
  int32_t groupWidth() const;
  int32_t groupHeight() const;

  WICtimer timer;
  // M1 top left, M2 bottom left, M3 top right, M4 bottom right.
  WICcMeter* meters[4] = {};
  int32_t meterWidth = 60;
  int32_t meterHeight = 10;
  bool connected = false;
  Bounce bounce;

 private:
  void layout();
  void tick();
  void placeMeters();

  Random random_;
};

class R7volumeWin : public WICctrlBase, public WICtimer {
 public:
  static constexpr int32_t kShownMs = 700;
  // The label's distance from the overlay's edge.
  static constexpr int32_t kLabelInset = 20;

  explicit R7volumeWin(R7sysifc* sysifc);
  ~R7volumeWin() override;

  // The bar, then the source label on the emptier side.
  void draw(GRCdisplay& display, const GRCpoint& origin) override;
  // The hide timer: the overlay goes.
  void onTimer(uint64_t now) override;

  // level 0..1 updates the bar (a negative level keeps it); the overlay then stays for
  // 0.7 s after the last call.
  void show(double level);
  // The label the overlay shows now.
  const char* sourceLabel() const;

  WICcProgress bar;
  R7sysifc* sysifc;

 private:
  GRCfont font_;
};
