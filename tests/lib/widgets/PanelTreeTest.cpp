// A tree of windows on the front panel's canvas following knob turns and the escape key:
// keys are read from the panel, routed through the tree in two passes, repainted
// incrementally and sent; the pictures show the focus frame moving. Also the cost of a
// repaint pass for one small change beside a full draw of the same tree.
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCboxF.h"
#include "graphics/GRCdisplay.h"
#include "support/DisplayPicture.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICkeyxlt.h"

namespace {

// Stands for the front-panel device in these tests: its 256 x 64 canvas, the key codes its
// ring hands out one at a time (getKey, -1 when none), and an update that sends the canvas
// as the display writer does: every row of every dirty rectangle is compared with what the
// panel shows, and the span from the first to the last changed pixel is sent.
class PanelStandIn {
 public:
  PanelStandIn()
      : canvas_({kGrcPanelWidth, kGrcPanelHeight}), shown_({kGrcPanelWidth, kGrcPanelHeight}) {
    canvas_.clear(0);
    shown_.clear(0);
  }
  GRCdisplay& canvas() { return canvas_; }
  const GRCdisplay& shown() const { return shown_; }
  // The test's driver: a knob step or a key press and its release.
  void turn(int steps) {
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) keys_.push_back(steps < 0 ? 12 : 13);
  }
  void press(int code) {
    keys_.push_back(code);
    keys_.push_back(code + kWicReleaseKey);
  }
  int getKey() {
    if (keys_.empty()) return -1;
    const int code = keys_.front();
    keys_.pop_front();
    return code;
  }
  // The spans sent, as rectangles one row high.
  std::vector<GRCrect> update() {
    std::vector<GRCrect> sent;
    GRCdirtyList& dirty = canvas_.dirty();
    dirty.rewind();
    for (GRCrect r; dirty.next(r);) {
      r.clip(0, 0, canvas_.width(), canvas_.height());
      for (int32_t y = r.y; y < r.bottom(); ++y) {
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t x = r.x; x < r.right(); ++x) {
          if (fresh_ || (canvas_.getPixel({x, y}) & 0xF) != (shown_.getPixel({x, y}) & 0xF)) {
            if (first < 0) first = x;
            last = x;
          }
        }
        if (first < 0) continue;
        sent.push_back({first, y, last - first + 1, 1});
        shown_.copyFrom(canvas_, {first, y}, {first, y}, {last - first + 1, 1});
      }
    }
    fresh_ = false;
    dirty.clear();
    return sent;
  }

 private:
  GRCdisplay canvas_;
  GRCdisplay shown_;
  std::deque<int> keys_;
  bool fresh_ = true;  // nothing sent yet: every pixel differs
};

// A window that remembers the escape key reaching its agent in the second pass.
class EscapeAgent : public WICctrlMsgAgent {
 public:
  void onMessage(WICctrlBase* /*sender*/, WICkeyMsg& message) override {
    if (WICxltWindow.translate(message) == 3) {
      ++escapes;
      message.handled = true;
    }
  }
  int escapes = 0;
};

// Reads every key from the panel, hands each to the tree twice, repaints and sends.
std::vector<GRCrect> serveKeys(PanelStandIn& panel, WICdesktopSimple& desk) {
  for (int code = panel.getKey(); code >= 0; code = panel.getKey()) {
    WICkeyMsg message(code);
    desk.onKey(message, false);
    desk.onKey(message, true);
  }
  desk.redraw(panel.canvas(), desk.position());
  return panel.update();
}

int64_t pixelsIn(const std::vector<GRCrect>& sent) {
  int64_t n = 0;
  for (const GRCrect& s : sent) n += int64_t{s.w} * s.h;
  return n;
}

bool meets(const std::vector<GRCrect>& sent, const GRCrect& r) {
  for (const GRCrect& s : sent) {
    if (s.overlaps(r)) return true;
  }
  return false;
}

TEST(PanelTree, TheFocusFrameFollowsTheKnob) {
  PanelStandIn panel;
  WICdesktopSimple desk(panel.canvas(), 0);
  desk.keyTranslator = &WICxltWindow;
  EscapeAgent agent;
  desk.messageAgent = &agent;
  WICwinSimple a(2, 15, 5, 2), b(2, 15, 5, 2), c(2, 15, 5, 2);
  const GRCrect places[] = {{4, 4, 80, 56}, {88, 4, 80, 56}, {172, 4, 80, 56}};
  WICwinSimple* windows[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    windows[i]->x = places[i].x;
    windows[i]->y = places[i].y;
    windows[i]->setSize(places[i].size());
    desk.add(windows[i], false, true);
  }
  ASSERT_TRUE(a.focused());
  std::vector<GRCrect> sent = serveKeys(panel, desk);
  EXPECT_EQ(256 * 64, pixelsIn(sent));
  EXPECT_EQ(15u, panel.shown().getPixel({4, 4}));
  EXPECT_EQ(5u, panel.shown().getPixel({88, 4}));
  qntest::writeDisplayPng(panel.shown(), "widgets-panel-0-start");

  panel.turn(1);
  sent = serveKeys(panel, desk);
  EXPECT_TRUE(b.focused());
  EXPECT_EQ(5u, panel.shown().getPixel({4, 4}));
  EXPECT_EQ(15u, panel.shown().getPixel({88, 4}));
  EXPECT_TRUE(meets(sent, places[0]));
  EXPECT_TRUE(meets(sent, places[1]));
  EXPECT_FALSE(meets(sent, places[2]));  // the third window is not sent
  // Only the frames' rows, each from the first to the last changed pixel: 56 rows from
  // the first window's left edge to the second one's right edge.
  EXPECT_EQ(56 * 164, pixelsIn(sent));
  qntest::writeDisplayPng(panel.shown(), "widgets-panel-1-forward");

  panel.turn(2);  // past the last window: wraps to the first
  sent = serveKeys(panel, desk);
  EXPECT_TRUE(a.focused());
  EXPECT_EQ(15u, panel.shown().getPixel({4, 4}));
  EXPECT_EQ(5u, panel.shown().getPixel({172, 4}));
  qntest::writeDisplayPng(panel.shown(), "widgets-panel-2-wrapped");

  panel.turn(-1);
  sent = serveKeys(panel, desk);
  EXPECT_TRUE(c.focused());
  EXPECT_EQ(56 * 248, pixelsIn(sent));  // the rows cross the second window, unchanged
  EXPECT_EQ(15u, panel.shown().getPixel({251, 59}));
  qntest::writeDisplayPng(panel.shown(), "widgets-panel-3-back");

  // Escape is no focus key: the windows leave it to the desk's agent in the second pass;
  // nothing changes on the panel.
  panel.press(15);
  sent = serveKeys(panel, desk);
  EXPECT_EQ(1, agent.escapes);
  EXPECT_TRUE(c.focused());
  EXPECT_TRUE(sent.empty());
  qntest::writeDisplayPng(panel.shown(), "widgets-panel-4-escape");
  // The panel shows what the canvas holds.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ(panel.canvas().getPixel({x, y}), panel.shown().getPixel({x, y})) << x << "," << y;
    }
  }
}

// A small box that can change its shade.
class Cell : public WICctrlBase {
 public:
  Cell(int32_t cx, int32_t cy, uint32_t shade) : colour(shade) {
    x = cx;
    y = cy;
    width = 8;
    height = 8;
  }
  void draw(GRCdisplay& display, const GRCpoint& origin) override {
    GRCboxF box(origin, size(), colour);
    display.draw(box);
  }
  uint32_t colour;
};

// Counts the drawing steps; the pixels written are those no longer holding a marker.
class CountingDisplay : public GRCdisplay {
 public:
  CountingDisplay() : GRCdisplay({kGrcPanelWidth, kGrcPanelHeight}) {}
  void afterDraw() override { ++steps; }
  void mark() {
    steps = 0;
    for (int i = 0; i < width() * height(); ++i) pixels()[i] = kMarker;
    dirty().clear();
  }
  int written() const {
    int n = 0;
    for (int i = 0; i < width() * height(); ++i) n += pixels()[i] != kMarker ? 1 : 0;
    return n;
  }
  static constexpr uint32_t kMarker = 0xDEAD00;
  int steps = 0;
};

TEST(PanelTree, RepaintCostOfOneSmallChange) {
  CountingDisplay display;
  WICdesktopSimple desk(display, 0);
  std::vector<std::unique_ptr<WICwinSimple>> windows;
  std::vector<Cell*> cells;
  for (int w = 0; w < 3; ++w) {
    windows.push_back(std::make_unique<WICwinSimple>(2, 15, 5, 1));
    WICwinSimple& window = *windows.back();
    window.x = 4 + 84 * w;
    window.y = 4;
    window.setSize({80, 56});
    for (int i = 0; i < 12; ++i) {
      cells.push_back(new Cell(4 + (i % 6) * 12, 6 + (i / 6) * 24, 6));
      window.add(cells.back(), true, true);
    }
    desk.add(&window, false, true);
  }
  display.mark();
  desk.draw(display, {});
  const int fullPixels = display.written();
  const int fullSteps = display.steps;
  EXPECT_EQ(16384, fullPixels);

  display.mark();
  cells[14]->colour = 9;
  cells[14]->notify(kWicChanged, cells[14]);
  desk.redraw(display, {});
  const int smallPixels = display.written();
  const int smallSteps = display.steps;
  EXPECT_EQ(64, smallPixels);
  EXPECT_EQ(1, smallSteps);
  EXPECT_EQ(9u, display.getPixel({116, 10}));
  std::printf(
      "full draw: %d pixels in %d draw calls; one 8x8 cell changed: %d pixels in %d "
      "draw calls\n",
      fullPixels, fullSteps, smallPixels, smallSteps);
  desk.removeAll(false);
}

}  // namespace
