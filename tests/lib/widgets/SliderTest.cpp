// The slider: bar lengths of the styles, one step, the fixed style with its labeller, the
// knob's colour, the side of the label, the interpolations and the list keys.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EntryFixtures.h"
#include "lib/widgets/Gallery.h"
#include "widgets/WICcSlider1.h"
#include "widgets/WICkeyxlt.h"

namespace {

using wictest::key;

// "<step>/<steps>" or a gain between -20 and +10 dB.
class StepLabel : public WICcSlider1::Labeller {
 public:
  // Returns the text's length as snprintf gives it. Both forms read the slider's state at the time
  // of the call, so the text follows the step without being set again.
  int format(const WICcSlider1* slider, char (&buffer)[WICcSlider1::kLabelSize]) override {
    ++calls;
    if (gain) {
      return std::snprintf(buffer, sizeof buffer, "%+.1f dB", slider->interpolateReal(-20, 10));
    }
    return std::snprintf(buffer, sizeof buffer, "%d/%d", slider->selection(), slider->count());
  }
  bool gain = false;
  int calls = 0;
};

// A slider of 100 x 16 on a cleared display at (0, 0), frames in shade 8.
class Slider : public ::testing::Test {
 protected:
  void SetUp() override {
    // Frame pixels above the grey levels, so that texts and knob stand apart.
    for (int i = 0; i < WICpalette::kEntries; ++i)
      palette.set(i, 0x100u + static_cast<uint32_t>(i));
    const int32_t shades[3] = {4, 8, 12};
    slider.setLook(palette, shades, 0);
    slider.setSize({100, 16});
    slider.setFocus(true);
  }
  // The display is cleared first so that nothing of an earlier, longer bar is left to be measured.
  GRCdisplay& paint() {
    display.clear(0);
    slider.draw(display, {0, 0});
    return display;
  }
  // The columns the frame covers on the middle row.
  std::pair<int, int> bar() { return wictest::inkColumns(paint(), 8, 0, 100, 0); }

  WICpalette palette;
  WICcSlider1 slider;
  GRCdisplay display{GRCpoint(100, 16)};
};

// The bar grows from 14 pixels to the full 100: its width is 14 + 86 x step / 19 in integers. Step
// 10 gives 14 + 45 = 59, so its last column is 58.
TEST_F(Slider, GrowingBarLengths) {
  slider.setKnobDot(false);
  slider.setStyle(WICcSlider1::kGrowingBar, 20);
  EXPECT_EQ(20, slider.count());
  const struct {
    int32_t step;
    int last;
  } cases[] = {{0, 13}, {10, 58}, {19, 99}};
  for (const auto& c : cases) {
    slider.setSelection(c.step);
    EXPECT_EQ(std::make_pair(0, c.last), bar()) << c.step;
  }
  EXPECT_TRUE(widgettest::saveGallery(paint(), "slider-style0-full"));
}

// The thumb is 12 pixels wide, which leaves 88 for its travel. The shrinking bar keeps its right
// end at 99 while its left end moves by 86 x step / 10, so 14 pixels remain at the last step.
TEST_F(Slider, ThumbAndShrinkingBar) {
  slider.setKnobDot(false);
  slider.setStyle(WICcSlider1::kThumb, 11);
  slider.setSelection(5);
  EXPECT_EQ(std::make_pair(44, 55), bar());  // 88 x 5 / 10
  EXPECT_TRUE(widgettest::saveGallery(paint(), "slider-style1"));
  slider.setStyle(WICcSlider1::kShrinkingBar, 11);
  EXPECT_EQ(std::make_pair(0, 99), bar());
  slider.setSelection(10);
  EXPECT_EQ(std::make_pair(86, 99), bar());
  slider.setSelection(5);
  EXPECT_EQ(std::make_pair(43, 99), bar());
  EXPECT_TRUE(widgettest::saveGallery(paint(), "slider-style2"));
}

// Interpolation divides by the count less one, which is 0 here, so a single step is a case of its
// own: the integer form gives 0 and the real form its lower bound. A negative count is taken as 0
// and behaves alike.
TEST_F(Slider, OneStep) {
  slider.setKnobDot(false);
  slider.setStyle(WICcSlider1::kGrowingBar, 1);
  EXPECT_EQ(0, slider.interpolate(14, 100));
  EXPECT_DOUBLE_EQ(2.5, slider.interpolateReal(2.5, 7.0));
  EXPECT_EQ(std::make_pair(-1, -1), bar());  // a bar of width 0
  slider.setStyle(WICcSlider1::kGrowingBar, -3);
  EXPECT_EQ(0, slider.count());
  EXPECT_DOUBLE_EQ(-1.0, slider.interpolateReal(-1.0, 7.0));
}

TEST_F(Slider, Interpolations) {
  slider.setStyle(0, 10);
  slider.setSelection(3);
  EXPECT_EQ(30, slider.interpolate(0, 90));
  EXPECT_EQ(3, slider.interpolate(0, 10));  // 10 x 3 / 9 in integers
  // The start is added to the scaled distance: -100 + 90 x 3 / 9 = -70.
  EXPECT_EQ(-70, slider.interpolate(-100, -10));
  EXPECT_DOUBLE_EQ(-4.0, slider.interpolateReal(-10.0, 8.0));
  slider.setSelection(9);
  EXPECT_EQ(90, slider.interpolate(0, 90));
  EXPECT_DOUBLE_EQ(8.0, slider.interpolateReal(-10.0, 8.0));
}

TEST_F(Slider, FixedStyleCentresTheLabel) {
  StepLabel label;
  const GRCfont font = wictest::libraryFont("F9x5m");
  slider.setFont(font);
  slider.setLabeller(&label);
  slider.setTextColors(1, 15, 14, 7);
  slider.setStyle(WICcSlider1::kFixed, 10);
  slider.setSelection(2);
  paint();
  // One draw asks the labeller for its text exactly once.
  EXPECT_EQ(1, label.calls);
  // "2/10": the frame covers the whole slider and the text sits in its middle.
  EXPECT_EQ(std::make_pair(0, 99), wictest::inkColumns(display, 8, 0, 100, 0));
  // The bounds start the wrong way round, so the first text pixel found sets both of them.
  int left = 99;
  int right = -1;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (display.getPixel({x, y}) != 15u) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  EXPECT_NEAR(50, (left + right + 1) / 2, 2);
  // Being centred is not enough, as a text across the whole slider would be centred too.
  EXPECT_GT(left, 30);
  EXPECT_TRUE(widgettest::saveGallery(display, "slider-fixed-label"));
  // Moving the step moves nothing but the text.
  slider.setSelection(9);
  paint();
  EXPECT_EQ(std::make_pair(0, 99), wictest::inkColumns(display, 8, 0, 100, 0));
}

TEST_F(Slider, KnobColourFollowsTheFrameShade) {
  // The last step makes the bar fill the slider, which puts the knob at its right end for the
  // pixel check below.
  slider.setStyle(WICcSlider1::kGrowingBar, 10);
  slider.setSelection(9);
  const struct {
    int32_t shade;
    uint32_t knob;
  } cases[] = {{8, 15}, {9, 0}, {2, 15}, {13, 0}};
  // The knob is 15 on shades up to 8 and 0 from 9 on, to stand out from the frame. All three
  // shades are set alike, so the result does not depend on which one the slider's state picks.
  for (const auto& c : cases) {
    const int32_t shades[3] = {c.shade, c.shade, c.shade};
    slider.setLook(palette, shades, 0);
    EXPECT_EQ(c.knob, slider.knobColour()) << c.shade;
    paint();
    // Diameter 8 at x = 100 - 4 - 8, y = 4: its centre.
    EXPECT_EQ(c.knob, display.getPixel({92, 8})) << c.shade;
    EXPECT_TRUE(widgettest::saveGallery(display, "slider-knob-shade" + std::to_string(c.shade)));
  }
}

// The label goes to the half that the moving end is not in, and its colour tells whether the bar
// lies beneath it. In style 0 the bar is 42 wide at step 3, so the label sits right of it in
// offBar; at step 6 it is 71 wide and carries the label on its left in onBar.
TEST_F(Slider, LabelKeepsAwayFromTheMovingEnd) {
  StepLabel label;
  const GRCfont font = wictest::libraryFont("F9x5m");
  slider.setFont(font);
  slider.setLabeller(&label);
  slider.setKnobDot(false);
  const uint32_t onBar = 15;
  const uint32_t offBar = 14;
  slider.setTextColors(0, onBar, 0, offBar);
  const struct {
    int32_t style;
    int32_t step;
    bool left;
    uint32_t colour;
  } cases[] = {
      {0, 3, false, offBar}, {0, 6, true, onBar},  {1, 3, false, offBar},
      {1, 6, true, offBar},  {2, 3, false, onBar}, {2, 6, true, offBar},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " step " + std::to_string(c.step));
    slider.setStyle(c.style, 10);
    slider.setSelection(c.step);
    paint();
    int left = 99;
    int right = -1;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 100; ++x) {
        // Only the expected colour is searched, so a label drawn in the other one leaves right at
        // -1 and fails the assertion below.
        if (display.getPixel({x, y}) != c.colour) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GE(right, 0);
    if (c.left) {
      EXPECT_LT(right, 50);
      EXPECT_GE(left, 4);
    } else {
      EXPECT_GE(left, 50);
      EXPECT_LE(right, 96);
    }
    EXPECT_TRUE(widgettest::saveGallery(
        display, "slider-style" + std::to_string(c.style) + "-step" + std::to_string(c.step)));
  }
}

// Key 14 opens the slider and, when open, accepts the value; 13 and 12 step up and down; 15 gives
// up and restores the old step. The agent hears of each of these with the step at opening as from,
// and a direction of 0 while editing, 1 on accepting and -1 on giving up.
TEST_F(Slider, KeysAreTheListsOnes) {
  struct Agent : WICintvalAgent {
    void valueChanged(WICctrlBase* /*c*/, int /*tag*/, int from, int to, int direction) override {
      seen.push_back(std::to_string(from) + ">" + std::to_string(to) + "/" +
                     std::to_string(direction));
    }
    std::vector<std::string> seen;
  } agent;
  slider.keyTranslator = &WICxltList;
  slider.agent = &agent;
  slider.setStyle(0, 5);
  slider.setSelection(2);
  EXPECT_FALSE(key(slider, 13));  // closed: the knob moves the focus
  key(slider, 14);
  key(slider, 13);
  key(slider, 13);
  key(slider, 15);
  EXPECT_EQ(2, slider.selection());
  key(slider, 14);
  key(slider, 12);
  key(slider, 14);
  EXPECT_EQ(1, slider.selection());
  EXPECT_EQ(
      (std::vector<std::string>{"2>2/0", "2>3/0", "2>4/0", "2>2/-1", "2>2/0", "2>1/0", "2>1/1"}),
      agent.seen);
  // The slider stands at step 1 of 5, so the label's gain is -20 + 30 x 1 / 4 = -12.5 dB.
  StepLabel gain;
  gain.gain = true;
  const GRCfont font = wictest::libraryFont("F9x5m");
  slider.setFont(font);
  slider.setTextColors(15, 15, 15, 15);
  slider.setLabeller(&gain);
  EXPECT_TRUE(widgettest::saveGallery(paint(), "slider-focused-gain"));
  key(slider, 14);
  EXPECT_TRUE(widgettest::saveGallery(paint(), "slider-editing-gain"));
}

}  // namespace
