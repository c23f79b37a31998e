// The control base: parent notifications, the search by id, the key message, the agents,
// the scroll thumb, the row layouts and the point cycle.
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCboxF.h"
#include "graphics/GRCdisplay.h"
#include "widgets/WICctrlBase.h"

namespace {

// A control that draws a box and remembers what it was told.
class Plain : public WICctrlBase {
 public:
  void draw(GRCdisplay& display, const GRCpoint& origin) override {
    ++draws;
    GRCboxF box(origin, size(), 9);
    display.draw(box);
  }
  int draws = 0;
};

// A parent that records every notification it receives.
class Recorder : public Plain {
 public:
  int notify(int code, WICctrlBase* sender) override {
    calls.push_back({code, sender});
    return 7;
  }
  struct Call {
    int code;
    WICctrlBase* sender;
  };
  std::vector<Call> calls;
};

class CountingAgent : public WICctrlMsgAgent {
 public:
  void onMessage(WICctrlBase* sender, WICkeyMsg& message) override {
    ++calls;
    lastSender = sender;
    message.handled = true;
  }
  int calls = 0;
  WICctrlBase* lastSender = nullptr;
};

TEST(ControlBase, StartsEmptyAndReportsThroughItsParent) {
  Plain lone;
  EXPECT_EQ(nullptr, lone.parent);
  EXPECT_EQ(0, lone.x + lone.y + lone.width + lone.height + lone.id);
  EXPECT_STREQ("", lone.label());
  EXPECT_EQ(0, lone.notify(kWicChanged, &lone));
  EXPECT_FALSE(lone.setFocus(true));
  lone.setLabel("Name");
  EXPECT_STREQ("Name", lone.label());
  lone.setLabel(nullptr);
  EXPECT_STREQ("", lone.label());

  Recorder parent;
  {
    Plain child;
    child.parent = &parent;
    EXPECT_EQ(7, child.notify(kWicShow, &child));
    child.setSize({30, 8});
    EXPECT_EQ(30, child.width);
    EXPECT_EQ(8, child.height);
    ASSERT_EQ(2u, parent.calls.size());
    EXPECT_EQ(kWicChanged, parent.calls[1].code);
    EXPECT_EQ(&child, parent.calls[1].sender);
  }
  ASSERT_EQ(3u, parent.calls.size());
  EXPECT_EQ(kWicGone, parent.calls[2].code);
}

TEST(ControlBase, FindByIdSkipsTheAsker) {
  Plain root;
  Plain child;
  child.parent = &root;
  child.id = 5;
  root.id = 9;
  EXPECT_EQ(&child, child.findById(5, nullptr));
  EXPECT_EQ(nullptr, child.findById(5, &child));  // asks the parent, which does not match
  EXPECT_EQ(&root, child.findById(9, &child));
  EXPECT_EQ(nullptr, child.findById(9, &root));  // the parent is the asker: not asked
  EXPECT_EQ(nullptr, root.findById(5, nullptr));
}

TEST(ControlBase, KeyMessagesAndTheAgent) {
  const WICkeyMsg negative(-1);
  EXPECT_TRUE(negative.handled);
  const WICkeyMsg key(13);
  EXPECT_FALSE(key.handled);
  EXPECT_EQ(0, key.x);
  const WICkeyMsg point(kWicPointKey, 40, 12);
  EXPECT_EQ(40, point.x);
  EXPECT_EQ(12, point.y);

  Plain control;
  CountingAgent agent;
  WICkeyMsg first(14);
  control.onKey(first, false);  // the first pass never reaches the agent
  control.sendToAgent(first);   // without an agent nobody is called
  control.messageAgent = &agent;
  control.onKey(first, false);
  EXPECT_EQ(0, agent.calls);
  control.onKey(first, true);
  EXPECT_EQ(1, agent.calls);
  EXPECT_EQ(&control, agent.lastSender);
  EXPECT_TRUE(first.handled);
  control.onKey(first, true);  // handled now: not offered again
  WICkeyMsg dead(-1);
  control.onKey(dead, true);
  EXPECT_EQ(1, agent.calls);
  // The default agent does nothing.
  WICctrlMsgAgent quiet;
  WICkeyMsg other(3);
  control.messageAgent = &quiet;
  control.onKey(other, true);
  EXPECT_FALSE(other.handled);
}

TEST(ControlBase, PositionsAndStrips) {
  Plain root;
  root.x = 10;
  root.y = 4;
  Plain middle;
  middle.parent = &root;
  middle.x = 3;
  middle.y = 2;
  Plain leaf;
  leaf.parent = &middle;
  leaf.x = 20;
  leaf.y = 7;
  leaf.width = 30;
  leaf.height = 9;
  EXPECT_EQ(GRCpoint(33, 13), leaf.absolutePosition());
  EXPECT_EQ(GRCrect(50, 7, 4, 9), leaf.rectRightOf(4));
  EXPECT_EQ(GRCrect(20, 5, 30, 2), leaf.rectAbove(2));
  EXPECT_EQ(GRCrect(17, 7, 3, 9), leaf.rectLeftOf(3));
}

TEST(ControlBase, DrawClippedOnlyOverDirtySlots) {
  GRCdisplay display({64, 32});
  display.clear(0);
  display.dirty().clear();
  Plain control;
  control.setSize({10, 10});
  control.drawClipped(display, {40, 20});
  EXPECT_EQ(0, control.draws);
  display.record(GRCrect(0, 0, 8, 8));
  control.drawClipped(display, {40, 20});
  EXPECT_EQ(0, control.draws);
  display.record(GRCrect(45, 25, 2, 2));
  control.drawClipped(display, {40, 20});
  EXPECT_EQ(1, control.draws);
  control.redraw(display, {40, 20});
  EXPECT_EQ(2, control.draws);
}

// Counts its own notifications.
class CountedAgent : public WICcPositionAgent {
 public:
  int notify(int code, WICctrlBase* sender) override {
    if (code == kWicChanged && sender == this) ++changes;
    return WICcPositionAgent::notify(code, sender);
  }
  void draw(GRCdisplay& /*display*/, const GRCpoint& /*origin*/) override {}
  int changes = 0;
};

TEST(PositionAgent, SetNotifiesOncePerChange) {
  CountedAgent agent;
  EXPECT_TRUE(agent.selectionBased);
  EXPECT_EQ(-1, agent.position);
  EXPECT_EQ(-1, agent.count);
  EXPECT_EQ(-1, agent.page);
  EXPECT_FALSE(agent.set(-1, -1, -1));
  EXPECT_EQ(0, agent.changes);
  EXPECT_TRUE(agent.set(2, 4, 10));
  EXPECT_EQ(1, agent.changes);
  EXPECT_FALSE(agent.set(2, 4, 10));
  EXPECT_EQ(1, agent.changes);
  EXPECT_TRUE(agent.set(3, 4, 10));
  EXPECT_EQ(2, agent.changes);
}

TEST(PositionAgent, ThumbGeometry) {
  struct Case {
    bool selectionBased;
    int32_t position, page, count, track, minimum;
    bool answer;
    int32_t offset, length;
  };
  const Case cases[] = {
      {true, 9, 4, 10, 40, 4, true, 24, 16},   // follows the selection to the end
      {false, 3, 4, 10, 40, 4, true, 12, 16},  // follows the top line: range 6
      {true, 0, 4, 10, 40, 4, true, 0, 16},
      {true, 50, 4, 10, 40, 4, true, 24, 16},  // the position is cut to count - 1
      {true, 0, 1, 100, 40, 4, true, 0, 4},    // the minimum length
      {true, 0, 20, 10, 40, 4, true, 0, 40},   // one page holds all: whole track
      {false, 0, 20, 10, 40, 0, true, 0, 40},
      {true, 0, 1, 1, 40, 4, true, 0, 40},  // a single item: range 0, offset 0
      {true, -1, 4, 10, 40, 4, false, -7, -7},
      {true, 0, 0, 10, 40, 4, false, -7, -7},
      {true, 0, 4, 0, 40, 4, false, -7, -7},
      {true, 0, 4, 10, 0, 4, false, -7, -7},
  };
  for (const Case& c : cases) {
    CountedAgent agent;
    agent.selectionBased = c.selectionBased;
    agent.set(c.position, c.page, c.count);
    int32_t offset = -7;
    int32_t length = -7;
    EXPECT_EQ(c.answer, agent.thumb(c.track, c.minimum, offset, length))
        << c.position << "/" << c.page << "/" << c.count;
    EXPECT_EQ(c.offset, offset) << c.position << "/" << c.page << "/" << c.count;
    EXPECT_EQ(c.length, length) << c.position << "/" << c.page << "/" << c.count;
  }
}

// A control of a given width that counts the changes it reports.
class Sized : public Plain {
 public:
  explicit Sized(int32_t w) { width = w; }
  int notify(int code, WICctrlBase* sender) override {
    if (code == kWicChanged) ++changes;
    return Plain::notify(code, sender);
  }
  int changes = 0;
};

TEST(Layout, RowCentredAndSpread) {
  Sized one(60);
  WICarrangeRow(256, 5, {&one, nullptr});
  EXPECT_EQ(98, one.x);
  EXPECT_EQ(5, one.y);
  EXPECT_EQ(1, one.changes);

  Sized a(40), b(50), c(60);
  WICarrangeRow(256, 2, {&a, &b, &c, nullptr});  // gap (256 - 150) / 4 = 26
  EXPECT_EQ(26, a.x);
  EXPECT_EQ(92, b.x);
  EXPECT_EQ(168, c.x);
  EXPECT_EQ(2, c.y);

  WICarrangeCentered(256, 9, 4, {&a, &b, &c});  // (256 - 150 - 8) / 2 = 49
  EXPECT_EQ(49, a.x);
  EXPECT_EQ(93, b.x);
  EXPECT_EQ(147, c.x);
  EXPECT_EQ(9, a.y);

  WICarrangeSpread(256, 1, 10, {&a, &b, &c, nullptr});  // gap (256 - 150 - 20) / 2 = 43
  EXPECT_EQ(10, a.x);
  EXPECT_EQ(93, b.x);
  EXPECT_EQ(186, c.x);
  WICarrangeSpread(100, 1, 10, {&one});
  EXPECT_EQ(10, one.x);

  // The list ends at the first null; an empty list moves nothing.
  Sized d(20), e(20);
  e.x = 77;
  WICarrangeRow(100, 0, {&d, nullptr, &e});
  EXPECT_EQ(40, d.x);
  EXPECT_EQ(77, e.x);
  EXPECT_EQ(0, e.changes);
  WICarrangeRow(100, 0, {nullptr, &e});
  WICarrangeCentered(100, 0, 3, {});
  EXPECT_EQ(77, e.x);
  // Controls wider than the row get a negative gap.
  Sized wide(80), wide2(80);
  WICarrangeRow(100, 0, {&wide, &wide2});
  EXPECT_EQ(-20, wide.x);
  EXPECT_EQ(40, wide2.x);
}

TEST(Layout, PointCycleWrapsAfterItsCount) {
  const int32_t xs[] = {1, 2, 3, 4, 5, 6};
  const int32_t ys[] = {10, 20, 30, 40, 50, 60};
  WICpointCycle cycle;
  cycle.init(xs, ys, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GRCpoint(xs[i], ys[i]), cycle.next());
  EXPECT_EQ(GRCpoint(1, 10), cycle.next());
  cycle.init(xs, ys, 6);  // starts again at the first
  EXPECT_EQ(GRCpoint(1, 10), cycle.next());
  cycle.init(xs, nullptr, 6);
  EXPECT_EQ(GRCpoint(0, 0), cycle.next());
  EXPECT_EQ(GRCpoint(0, 0), cycle.next());
  cycle.init(xs, ys, 0);
  EXPECT_EQ(GRCpoint(0, 0), cycle.next());
}

}  // namespace
