// Labelled rows, labels, info fields and the scrolling text.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EntryFixtures.h"
#include "QNFTlib/containers/QNTlistIterC2.h"
#include "QNFTlib/print/QNTprint.h"
#include "graphics/GRCboxF.h"
#include "lib/widgets/Gallery.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcInfo1.h"
#include "widgets/WICcLabel.h"
#include "widgets/WICcScrolltext.h"
#include "widgets/WICcTextbox.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICkeyxlt.h"

namespace {

using wictest::key;

// Records what reaches it and counts its focus changes; takes the focus.
class Inner : public WICctrlBase {
 public:
  // The counter is optional; when given it must outlive the control, because the destructor
  // increments it.
  explicit Inner(int* gone = nullptr) : gone_(gone) {}
  ~Inner() override {
    if (gone_ != nullptr) ++*gone_;
  }
  void draw(GRCdisplay& display, const GRCpoint& origin) override {
    GRCboxF box(origin, size(), 9);
    display.draw(box);
  }
  void onKey(WICkeyMsg& message, bool toAgent) override {
    // Only code 14 is handled, and only in the first pass. Each call is recorded either way, so
    // the list also shows how many passes got through.
    if (!toAgent && message.code == 14) message.handled = true;
    keys.push_back(message.code);
  }
  bool setFocus(bool on) override {
    // Repeated calls are kept as well, which lets a test see whether the row filters them.
    focusCalls.push_back(on);
    return true;
  }
  std::vector<int> keys;
  std::vector<bool> focusCalls;

 private:
  int* gone_;
};

// Records the codes and senders its children report.
class Parent : public WICctrlBase {
 public:
  int notify(int code, WICctrlBase* sender) override {
    seen.emplace_back(code, sender);
    return 1;
  }
  void draw(GRCdisplay& /*display*/, const GRCpoint& /*origin*/) override {}
  std::vector<std::pair<int, WICctrlBase*>> seen;
};

// Keeps the sender beside the code, so a test can tell whether a key was passed on in the row's
// name or the inner control's.
class Agent : public WICctrlMsgAgent {
 public:
  void onMessage(WICctrlBase* sender, WICkeyMsg& message) override {
    seen.emplace_back(sender, message.code);
  }
  std::vector<std::pair<WICctrlBase*, int>> seen;
};

TEST(Combined, SizesTheInnerControl) {
  auto* inner = new Inner;
  WICcCombined1 row(inner, 128);
  EXPECT_EQ(&row, inner->parent);
  EXPECT_STREQ("?", row.labelText().text());
  row.setSize({256, 16});
  // The margin of 1 is taken from both sides and the label column from the width: 256 - 2 - 128 =
  // 126 by 16 - 2 = 14, placed at 128 + 1.
  EXPECT_EQ(GRCpoint(126, 14), inner->size());
  EXPECT_EQ(GRCpoint(129, 1), inner->position());
  row.setMargin(3);
  row.setSize({200, 20});
  EXPECT_EQ(GRCpoint(200 - 6 - 128, 14), inner->size());
  EXPECT_EQ(GRCpoint(131, 3), inner->position());
}

TEST(Combined, ReportsOnlyChangesOfTheInnerControl) {
  Parent parent;
  auto* inner = new Inner;
  {
    // The inner block ends the row's life while the parent still exists, so that the report made
    // on destruction can be checked.
    WICcCombined1 row(inner, 100);
    row.parent = &parent;
    inner->notify(kWicHide, inner);
    inner->notify(kWicTakeFocus, inner);
    EXPECT_TRUE(parent.seen.empty());
    inner->notify(kWicChanged, inner);
    ASSERT_EQ(1u, parent.seen.size());
    // The inner control's change reaches the parent with the row as sender; the inner control
    // itself is not exposed.
    EXPECT_EQ(std::make_pair(0, static_cast<WICctrlBase*>(&row)), parent.seen[0]);
    row.notify(kWicHide, &row);
    EXPECT_EQ(std::make_pair(3, static_cast<WICctrlBase*>(&row)), parent.seen[1]);
    parent.seen.clear();
  }
  // The row's own code 1 only: the inner control's stays inside.
  ASSERT_EQ(1u, parent.seen.size());
  EXPECT_EQ(kWicGone, parent.seen[0].first);
}

TEST(Combined, DeletesItsInnerControl) {
  // A count of exactly 1 shows that the row owns the control it was given: 0 would be a leak, 2 a
  // second delete. That is why the inner controls here come from new and are not deleted by the
  // tests.
  int gone = 0;
  { WICcCombined1 row(new Inner(&gone), 10); }
  EXPECT_EQ(1, gone);
}

TEST(Combined, FocusAndKeysPassThrough) {
  auto* inner = new Inner;
  WICcCombined1 row(inner, 100);
  Agent agent;
  row.messageAgent = &agent;
  WICkeyMsg early(13);
  row.onKey(early, false);
  EXPECT_TRUE(inner->keys.empty());  // not focused: nothing reaches the inner control
  row.setFocusable(false);
  EXPECT_FALSE(row.setFocus(true));
  // Taking the focus is refused when the row is not focusable, but giving it up succeeds, and
  // neither call is forwarded.
  EXPECT_TRUE(row.setFocus(false));
  EXPECT_TRUE(inner->focusCalls.empty());
  row.setFocusable(true);
  EXPECT_TRUE(row.setFocus(true));
  // Setting the focus again succeeds without telling the inner control twice, hence the single
  // entry below.
  EXPECT_TRUE(row.setFocus(true));
  EXPECT_EQ(std::vector<bool>{true}, inner->focusCalls);
  EXPECT_TRUE(row.focused());
  EXPECT_TRUE(key(row, 14));
  // The inner control does not handle 13, so it sees the key in both passes and the agent then
  // gets it once from the row. The handled 14 is recorded once and does not reach the agent.
  WICkeyMsg knob(13);
  row.onKey(knob, false);
  row.onKey(knob, true);
  EXPECT_EQ((std::vector<int>{14, 13, 13}), inner->keys);
  ASSERT_EQ(1u, agent.seen.size());
  EXPECT_EQ(std::make_pair(static_cast<WICctrlBase*>(&row), 13), agent.seen[0]);
  EXPECT_TRUE(row.setFocus(false));
  EXPECT_EQ((std::vector<bool>{true, false}), inner->focusCalls);
}

TEST(Combined, LooksWithATextEntry) {
  const GRCfont font = wictest::libraryFont("F9x5m");
  auto* entry = new WICcTextbox2;
  entry->setFont(font);
  entry->setTextColors(15, 0, 15);
  entry->setFrameShades(3, 12, 5);
  entry->keyTranslator = &WICxltTextEntry;
  WICcCombined1 row(entry, 96);
  row.setFont(font);
  row.setLabel("Host name");
  row.setSize({256, 16});
  entry->setText("studio-1");
  GRCdisplay display({256, 16});
  // Each state is painted on a cleared display, so no pixel of the previous state can satisfy a
  // check.
  const auto paint = [&](const char* state) {
    display.clear(0);
    row.draw(display, {0, 0});
    EXPECT_TRUE(widgettest::saveGallery(display, std::string("combined-") + state));
  };
  paint("idle");
  // The label in its column, the entry's frame at the inner control's place.
  EXPECT_GE(wictest::inkSpan(display, GRCrect(0, 1, 96, 14), 0).first, 4);
  // Column 96 is the row's margin and stays empty; the entry's frame starts one pixel on, at 96 +
  // 1 = 97.
  EXPECT_EQ(0u, display.getPixel({96, 8}));
  EXPECT_NEAR(97, wictest::inkSpan(display, GRCrect(96, 1, 160, 14), 0).first, 1);
  row.setFocus(true);
  paint("focused");
  EXPECT_EQ(15u, display.getPixel({128, 0}));  // the outline in the label colour
  key(row, 14);
  paint("editing");
}

TEST(Label, WrapsOncePerSize) {
  const GRCfont font = wictest::libraryFont("F9x5m");
  WICcLabel label("aaa bbb ccc");
  label.setSize({30, 40});  // no font yet: not wrapped
  EXPECT_STREQ("aaa bbb ccc", label.text());
  // Setting the font makes up for the wrap that was not possible at setSize, using the size
  // already stored.
  label.setFont(font);
  EXPECT_STREQ("aaa\rbbb\rccc", label.text());
  EXPECT_EQ(GRCpoint(30, 40), label.wrappedSize());
  // The same size again wraps nothing, whatever the text or font now is.
  label.setText("ddd eee fff");
  // To wrap a new text, the size must differ from wrappedSize(): 30 x 40 is still the last one
  // wrapped, so neither this call nor the new font has an effect.
  label.setSize({30, 40});
  label.setFont(wictest::libraryFont("Fnt6"));
  EXPECT_STREQ("ddd eee fff", label.text());
  // Wrapping changes the buffer: a wider size does not join the lines again.
  label.setSize({31, 40});
  EXPECT_STREQ("ddd eee\rfff", label.text());
  // The whole text would fit in 250, but the earlier wrap replaced the blank with a carriage
  // return, and that break stays.
  label.setSize({250, 40});
  EXPECT_STREQ("ddd eee\rfff", label.text());
  // A zero height wraps nothing.
  label.setText("ggg hhh iii");
  label.setSize({30, 0});
  EXPECT_STREQ("ggg hhh iii", label.text());
}

TEST(Label, Buffers) {
  WICcLabel exact("four");
  // The buffer is as long as the first text. It is kept for a shorter text and grows for a longer
  // one, here to the 11 characters of "longer text".
  EXPECT_EQ(4, exact.capacity());
  exact.setText("ab");
  EXPECT_EQ(4, exact.capacity());
  EXPECT_STREQ("ab", exact.text());
  exact.setText("longer text");
  EXPECT_EQ(11, exact.capacity());
  EXPECT_STREQ("longer text", exact.text());
  // Null does not keep the buffer of 11: it gives an empty text with the default capacity of 100,
  // as does a label built without a text. An empty string gives capacity 0 instead.
  exact.setText(nullptr);
  EXPECT_EQ(100, exact.capacity());
  EXPECT_STREQ("", exact.text());
  WICcLabel none;
  EXPECT_EQ(100, none.capacity());
  EXPECT_STREQ("", none.text());
  WICcLabel empty("");
  EXPECT_EQ(0, empty.capacity());
  EXPECT_STREQ("", empty.text());
}

TEST(Label, SecondPrintAndAutomaticSpacing) {
  const GRCfont big = wictest::libraryFont("F13x7pArial");
  WICcLabel label("Codec");
  label.setFont(big);
  label.setSecondPrint(7, 0, 0);
  EXPECT_EQ(GRCpoint(2, 1), label.secondPrintOffset());  // 13 / 6, then half of it
  // A y of 0 is derived from x as its half, 5 / 2 = 2, but is at least 1, as x = 1 shows next. A y
  // that is given is used as it is, while an x of 0 still comes from the font.
  label.setSecondPrint(7, 5, 0);
  EXPECT_EQ(GRCpoint(5, 2), label.secondPrintOffset());
  label.setSecondPrint(7, 1, 0);
  EXPECT_EQ(GRCpoint(1, 1), label.secondPrintOffset());
  label.setSecondPrint(7, 0, 4);
  EXPECT_EQ(GRCpoint(2, 4), label.secondPrintOffset());
  // Drawn: the second print's pixels are the first's, moved by (2, 1).
  label.setSecondPrint(7, 0, 0);
  label.setColors(15, 0x1000000);
  label.setSize({60, 20});
  GRCdisplay display({64, 24});
  display.clear(0);
  label.draw(display, {0, 0});
  EXPECT_TRUE(widgettest::saveGallery(display, "label-second-print"));
  GRCdisplay single({64, 24});
  single.clear(0);
  // A negative x turns the second print off, so this display holds the first print alone as the
  // reference.
  label.setSecondPrint(7, -1, 0);
  label.draw(single, {0, 0});
  EXPECT_TRUE(widgettest::saveGallery(single, "label-plain"));
  int checked = 0;
  // The bounds keep the shifted pixel (x + 2, y + 1) inside the 64 x 24 display.
  for (int y = 0; y + 1 < 24; ++y) {
    for (int x = 0; x + 2 < 64; ++x) {
      if (single.getPixel({x, y}) != 15u) continue;
      // This also demands that the second print wins wherever the two overlap.
      EXPECT_EQ(7u, display.getPixel({x + 2, y + 1})) << x << "," << y;
      ++checked;
    }
  }
  // Without this, a label that drew nothing would pass the loop unchecked.
  EXPECT_GT(checked, 20);
  // Automatic letter spacing: a blank's width is added to the measured width.
  GRCtext text;
  EXPECT_TRUE(label.configure(text));
  EXPECT_EQ(std::max(1, big.charWidth(' ') / 6), text.letterSpacing());
  EXPECT_EQ(2, text.lineSpacing());
  EXPECT_EQ(text.textWidth("Codec", false) + big.charWidth(' '), label.textSize().x);
  label.setSpacing(3, 0);
  // With a spacing set by hand the extra blank is no longer added. The measured width changes by
  // the difference in spacing once for each of the five letters of "Codec".
  EXPECT_EQ(text.textWidth("Codec", false) + 5 * (3 - text.letterSpacing()), label.textSize().x);
}

TEST(Info, GapAndLook) {
  const GRCfont font = wictest::libraryFont("F9x5m");
  WICcInfo1 info("SIP");
  // The first argument selects the gap: 1 gives the label's own width and alignment 1, 7 is taken
  // as the gap in pixels with alignment 0, and -1 leaves the gap as it was.
  info.setFont(1, font);
  EXPECT_EQ(1, info.alignment());
  EXPECT_EQ(font.textWidth("SIP", 1), info.gap());
  info.setFont(7, font);
  EXPECT_EQ(0, info.alignment());
  EXPECT_EQ(7, info.gap());
  info.setFont(-1, font);
  EXPECT_EQ(7, info.gap());
  info.setFont(0, font);
  Parent parent;
  info.parent = &parent;
  info.setText("registered as studio-1@example.org");
  EXPECT_EQ(1u, parent.seen.size());
  // The parent is declared after the field and so is destroyed first; the field must not keep a
  // pointer to it.
  info.parent = nullptr;
  info.setSize({120, 13});
  GRCdisplay display({124, 15});
  display.clear(0);
  info.draw(display, {2, 1});
  EXPECT_TRUE(widgettest::saveGallery(display, "info-long-text"));
  // The text (15) is cut to the field: nothing of it after the end.
  const auto text = wictest::inkColumns(display, 7, 0, 124, 0);
  EXPECT_LE(text.second, 2 + 119);
  int last15 = -1;
  for (int y = 1; y < 14; ++y) {
    for (int x = 0; x < 124; ++x) {
      if (display.getPixel({x, y}) == 15u) last15 = std::max(last15, x);
    }
  }
  // The field covers columns 2 to 121. The text must end before column 116 yet pass column 62, so
  // it was cut near the end and not left out.
  EXPECT_LT(last15, 2 + 120 - 6);
  EXPECT_GT(last15, 2 + 60);
  WICcInfo1 empty(nullptr);
  empty.setSize({50, 13});
  display.clear(0);
  empty.draw(display, {0, 0});  // no font: nothing
  EXPECT_EQ(std::make_pair(-1, -1), wictest::inkColumns(display, 6, 0, 124, 0));
}

class Scroll : public ::testing::Test {
 protected:
  void SetUp() override {
    font = wictest::libraryFont("F9x5m");
    log.setFont(font);
    log.setSpacing(1, 2);  // empty lines of 9 + 2 = 11 pixels
    // The lines have 110 x 30 pixels of this, as a margin of 5 is kept on each side.
    log.setSize({120, 40});
  }
  std::vector<std::string> lines() const {
    // Copies the texts from the oldest line to the newest, so a test can compare the whole list at
    // once.
    std::vector<std::string> texts;
    for (QNTlistIterC2<WICcScrolltext::TI> i(log.lines()); !i.atEnd(); i.next()) {
      texts.emplace_back(i.get()->text.text());
    }
    return texts;
  }
  GRCfont font;
  WICcScrolltext log;
};

TEST_F(Scroll, KeepsTheNewestLinesThatFit) {
  // Nothing is pending, yet each flush adds an empty line.
  for (int i = 0; i < 3; ++i) log.flush(false);
  ASSERT_EQ(2, log.lines().count());  // 11 + 11 = 22; a third makes 33, above 30
  QNTlistIterC2<WICcScrolltext::TI> first(log.lines());
  EXPECT_EQ(0, first.get()->width);
  EXPECT_EQ(11, first.get()->height);
  // Printed lines: measured, the oldest go first.
  QNTprint print(&log);
  print << "one";
  log.flush(false);
  print << "two";
  log.flush(false);
  EXPECT_EQ((std::vector<std::string>{"one", "two"}), lines());
  print << "three";
  log.flush(false);
  EXPECT_EQ((std::vector<std::string>{"two", "three"}), lines());
  QNTlistIterC2<WICcScrolltext::TI> last(log.lines());
  last.toLast();
  EXPECT_EQ(font.height() + 2, last.get()->height);
  EXPECT_GE(last.get()->width, 5 * 5);
  GRCdisplay display({124, 44});
  // A value other than the background's 0, so that the last check sees whether the control painted
  // its corner.
  display.clear(3);
  log.draw(display, {2, 2});
  EXPECT_TRUE(widgettest::saveGallery(display, "scrolltext-two-lines"));
  EXPECT_EQ(0u, display.getPixel({2, 2}));  // the background over the whole control
}

TEST_F(Scroll, CarriageReturnsAndTheTrailingLineFeed) {
  // The carriage return counts as taken, hence the 1, but is not stored.
  EXPECT_EQ(1, log.putc('\r'));
  EXPECT_TRUE(log.pendingLine().isEmpty());
  EXPECT_FALSE(log.isFull());
  QNTprint print(&log);
  print << "a\rb\n";
  EXPECT_STREQ("ab\n", log.pendingLine().text());
  log.flush(false);
  EXPECT_EQ(std::vector<std::string>{"ab"}, lines());
  EXPECT_TRUE(log.pendingLine().isEmpty());
  // Only one line feed goes; a lone one makes an empty line.
  print << "\n";
  log.flush(false);
  EXPECT_EQ((std::vector<std::string>{"ab", ""}), lines());
  // A long line is wrapped to the width inside the margins.
  print << "alpha beta gamma delta epsilon";
  log.flush(false);
  ASSERT_EQ(1u, lines().size());  // two lines of 11: the older lines no longer fit
  const std::string wrapped = lines().back();
  // Carriage returns in the input are dropped, so one found here can only come from the wrapping.
  EXPECT_NE(std::string::npos, wrapped.find('\r'));
  QNTlistIterC2<WICcScrolltext::TI> last(log.lines());
  last.toLast();
  EXPECT_LE(last.get()->width, 110);
  EXPECT_GT(last.get()->height, font.height());
}

TEST_F(Scroll, ReportsEachLine) {
  Parent parent;
  log.parent = &parent;
  log.putc('x');
  // A character alone reports nothing; the parent hears of a line once, when it is flushed.
  EXPECT_TRUE(parent.seen.empty());
  log.flush(false);
  EXPECT_EQ(1u, parent.seen.size());
  EXPECT_FALSE(log.setFocus(true));
  // The log belongs to the fixture and outlives this local parent, so the pointer has to be
  // cleared before the test returns.
  log.parent = nullptr;
}

}  // namespace
