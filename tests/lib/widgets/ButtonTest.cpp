// Buttons: the focus modes, press and release with the handler, the focus lost while
// pressed, captions shortened or not, and the look in each state.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "EntryFixtures.h"
#include "lib/widgets/Gallery.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICkeyxlt.h"

namespace {

using wictest::key;

class Handler : public WICcButtonHandler {
 public:
  void onButton(WICcButtonBase* button, int event) override { seen.emplace_back(button, event); }
  std::vector<std::pair<WICcButtonBase*, int>> seen;
};

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    button.keyTranslator = &WICxltButton;
    button.setHandler(&handler);
  }
  Handler handler;
  WICcButton2 button{"Apply"};
};

TEST_F(Buttons, PressAndRelease) {
  EXPECT_FALSE(key(button, 14));  // not focused
  ASSERT_TRUE(button.setFocus(true));
  EXPECT_EQ(WICcButtonBase::kFocused, button.state());
  EXPECT_FALSE(key(button, 13));  // a knob turn is never a button event
  EXPECT_TRUE(key(button, 14));
  EXPECT_EQ(WICcButtonBase::kPressed, button.state());
  EXPECT_TRUE(key(button, 14));  // swallowed while pressed
  ASSERT_EQ(1u, handler.seen.size());
  EXPECT_EQ(std::make_pair(static_cast<WICcButtonBase*>(&button), 0), handler.seen[0]);
  button.release();
  EXPECT_EQ(WICcButtonBase::kFocused, button.state());
  ASSERT_EQ(2u, handler.seen.size());
  EXPECT_EQ(1, handler.seen[1].second);
  button.release();  // not pressed: nothing
  EXPECT_EQ(2u, handler.seen.size());
  button.sendEvent2();
  EXPECT_EQ(2, handler.seen.back().second);
}

TEST_F(Buttons, ReleaseKey) {
  static const int32_t kPressRelease[] = {14, 14 + 256, -1};
  const WICkeyxlt1 both(kPressRelease, 0);
  button.keyTranslator = &both;
  button.setFocus(true);
  EXPECT_TRUE(key(button, 14 + 256));  // not pressed: consumed, no call
  EXPECT_TRUE(handler.seen.empty());
  key(button, 14);
  EXPECT_TRUE(key(button, 14 + 256));
  EXPECT_EQ(WICcButtonBase::kFocused, button.state());
  ASSERT_EQ(2u, handler.seen.size());
  EXPECT_EQ(1, handler.seen[1].second);
}

TEST_F(Buttons, FocusModes) {
  button.setFocusMode(0);
  EXPECT_FALSE(button.setFocus(true));
  EXPECT_EQ(WICcButtonBase::kNormal, button.state());
  button.setFocusMode(1);
  EXPECT_TRUE(button.setFocus(true));
  EXPECT_EQ(WICcButtonBase::kFocused, button.state());
  EXPECT_TRUE(key(button, 14));  // consumed, no call
  EXPECT_EQ(WICcButtonBase::kFocused, button.state());
  EXPECT_TRUE(handler.seen.empty());
  // A focused button made mode 0 ignores the loss of the focus too.
  button.setFocusMode(0);
  EXPECT_FALSE(button.setFocus(false));
  EXPECT_EQ(WICcButtonBase::kFocused, button.state());
  button.setFocusMode(-4);
  EXPECT_EQ(0, button.focusMode());
  button.setFocusMode(9);
  EXPECT_EQ(2, button.focusMode());
}

TEST_F(Buttons, AWindowSkipsADisabledButton) {
  WICwinSimple window(0);
  auto* first = new WICcButton2("One");
  auto* off = new WICcButton2("Off");
  auto* last = new WICcButton2("Three");
  off->setFocusMode(0);
  window.add(first, true, true);
  window.add(off, true, true);
  window.add(last, true, true);
  ASSERT_EQ(first, window.focusedChild());
  EXPECT_EQ(0, window.stepFocus(true, true));
  EXPECT_EQ(last, window.focusedChild());
}

TEST_F(Buttons, FocusLostWhilePressed) {
  button.setFocus(true);
  key(button, 14);
  ASSERT_EQ(WICcButtonBase::kPressed, button.state());
  EXPECT_TRUE(button.setFocus(false));
  EXPECT_EQ(WICcButtonBase::kNormal, button.state());
  EXPECT_EQ(1u, handler.seen.size());
  button.release();
  EXPECT_EQ(1u, handler.seen.size());
}

// Counts the codes the button reports.
class Parent : public WICctrlBase {
 public:
  int notify(int code, WICctrlBase* /*sender*/) override {
    codes.push_back(code);
    return 1;
  }
  void draw(GRCdisplay& /*display*/, const GRCpoint& /*origin*/) override {}
  std::vector<int> codes;
};

TEST_F(Buttons, SetTextNotifiesOnlyAChange) {
  Parent parent;
  button.parent = &parent;
  button.setText("Apply");
  EXPECT_TRUE(parent.codes.empty());
  button.setText("Restart");
  EXPECT_EQ(std::vector<int>{0}, parent.codes);
  EXPECT_STREQ("Restart", button.caption().text());
  button.parent = nullptr;
}

// The ui's look: text 15, 0, 0 on frame shades 3, 12 and 8.
TEST_F(Buttons, CaptionsAndLooks) {
  const GRCfont font = wictest::libraryFont("F9x5m");
  const int32_t shades[3] = {3, 12, 8};
  button.setLook(WICpalette(), shades);
  button.setTextColors(15, 0, 0);
  button.setFont(font);
  button.setSize({60, 14});
  EXPECT_EQ(font.textWidth("Apply", 2), button.textWidth());
  GRCdisplay display({64, 16});
  const auto paint = [&](WICctrlBase& b, const char* control, const char* state) {
    display.clear(0);
    b.draw(display, {2, 1});
    EXPECT_TRUE(widgettest::saveGallery(display, std::string(control) + "-" + state));
  };
  paint(button, "button2", "normal");
  button.setFocus(true);
  paint(button, "button2", "focused");
  key(button, 14);
  paint(button, "button2", "pressed");
  button.release();

  WICcButton1 plain("Apply");
  plain.setFont(font);
  plain.setSize({60, 14});
  plain.setFrameWidth(2);
  plain.setOuterColors(0, 6, 2);
  plain.setInnerColors(0, 15, 3);
  plain.setOuterColors(1, 15, 8);
  plain.setInnerColors(1, 0, 12);
  plain.setOuterColors(2, 15, 4);
  plain.setInnerColors(2, 0, 8);
  plain.keyTranslator = &WICxltButton;
  paint(plain, "button1", "normal");
  plain.setFocus(true);
  paint(plain, "button1", "focused");
  key(plain, 14);
  paint(plain, "button1", "pressed");

  // A caption wider than the button: cut with "..." by WICcButton2 only.
  const char* kLong = "Restart interfaces";
  button.setText(kLong);
  plain.setText(kLong);
  plain.setFocus(false);
  button.setFocus(false);
  display.clear(0);
  button.draw(display, {2, 1});
  // The caption's own pixels (15, above every frame shade of base 3) stay inside.
  int first = 99;
  int last = -1;
  for (int y = 1; y < 15; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (display.getPixel({x, y}) != 15u) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  EXPECT_TRUE(widgettest::saveGallery(display, "button2-long-caption"));
  // Two buttons side by side on a wide display: WICcButton1's caption runs past its edges.
  GRCdisplay wide({160, 16});
  wide.clear(0);
  plain.draw(wide, {50, 1});
  const auto uncut = wictest::inkSpan(wide, GRCrect(0, 1, 160, 14), 0);
  EXPECT_TRUE(widgettest::saveGallery(wide, "button1-long-caption"));
  EXPECT_LT(uncut.first, 50);
  EXPECT_GE(uncut.second, 110);
  EXPECT_GT(plain.textWidth(), 60);
  ASSERT_GE(last, 0);
  EXPECT_GE(first, 2);
  EXPECT_LE(last, 61);
  EXPECT_STREQ(kLong, button.caption().text());  // only the drawing is cut
}

}  // namespace
