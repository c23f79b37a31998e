// Containers as scenes: focus on adding, raising and hiding, focus stepping, point
// selection, hidden children, and the incremental repaint, each scene kept as a PNG.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "graphics/GRCboxF.h"
#include "graphics/GRCdisplay.h"
#include "support/DisplayPicture.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICkeyxlt.h"

namespace {

// A box that counts its draws and shows the focus in white.
class Probe : public WICctrlBase {
 public:
  // The optional counter is borrowed: it must outlive the probe, whose destructor adds one to it.
  // Tests use it to tell deleted children from those that were only let go.
  Probe(const GRCrect& r, uint32_t shade, bool focusable = true, int* deaths = nullptr)
      : colour(shade), takesFocus(focusable), deaths_(deaths) {
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
  }
  ~Probe() override {
    if (deaths_ != nullptr) ++*deaths_;
  }
  // The origin is the probe's place on the display, so x and y are not added here. A focused probe
  // is 15 whatever its colour, which is why tests that check shades often use probes that refuse
  // the focus.
  void draw(GRCdisplay& display, const GRCpoint& origin) override {
    ++draws;
    GRCboxF box(origin, size(), focused ? 15 : colour);
    display.draw(box);
  }
  // A probe that refuses leaves its state alone for false as well as true. Only a real change is
  // reported, so setting the same state twice asks for no repaint.
  bool setFocus(bool on) override {
    if (!takesFocus) return false;
    if (on != focused) {
      focused = on;
      notify(kWicChanged, this);
    }
    return true;
  }
  // Reports once, after both coordinates are set, so that the container sees one move and not a
  // stop halfway.
  void moveTo(int32_t nx, int32_t ny) {
    x = nx;
    y = ny;
    notify(kWicChanged, this);
  }

  uint32_t colour;
  bool takesFocus;
  bool focused = false;
  int draws = 0;

 private:
  int* deaths_;
};

// The root of a scene on its own display.
struct Scene {
  explicit Scene(const std::string& sceneName, GRCpoint size = {128, 32})
      : name(sceneName), display(size), root(display, 1) {
    display.clear(0);
  }
  // Runs before the members are destroyed, and also when an assertion ends the test early, so a
  // failing scene still leaves its picture.
  ~Scene() { qntest::writeDisplayPng(display, "widgets-" + name); }
  // A full draw, then the dirty list as the display writer would leave it.
  void paint() {
    // Clearing the dirty list makes what a later repaint() adds to it stand alone, so a test can
    // tell which areas that repaint touched.
    root.draw(display, root.position());
    display.dirty().clear();
  }
  void repaint() { root.redraw(display, root.position()); }
  uint32_t at(int32_t px, int32_t py) const { return display.getPixel({px, py}); }

  std::string name;
  // The display comes before root because root is built on it and must be destroyed first.
  GRCdisplay display;
  WICdesktopSimple root;
};

WICkeyMsg key(int code) { return WICkeyMsg(code); }

// The first child that accepts the focus keeps it; later ones do not take it over. The last
// argument of add puts a child on top or at the bottom, and at the bottom it shifts the others up:
// a moves from index 0 to 1 and the focus index goes with it.
TEST(Container, AddingOffersTheFocus) {
  Scene scene("adding");
  Probe a({2, 2, 10, 10}, 4);
  Probe b({20, 2, 10, 10}, 5);
  Probe plain({40, 2, 10, 10}, 6, false);
  scene.root.add(&a, false, true);
  EXPECT_EQ(0, scene.root.focusIndex());
  EXPECT_TRUE(a.focused);
  scene.root.add(&b, false, false);  // at the bottom: the focus index follows a
  EXPECT_EQ(1, scene.root.focusIndex());
  EXPECT_FALSE(b.focused);
  EXPECT_EQ(&a, scene.root.focusedChild());
  EXPECT_EQ(&b, &*scene.root.child(0).control);
  // Neither call adds anything, so the count below stays at 2.
  scene.root.add(&a, false, true);  // has a parent: ignored
  scene.root.add(nullptr, false, true);
  EXPECT_EQ(2, scene.root.childCount());
  scene.root.add(&plain, false, true);
  EXPECT_EQ(&plain, scene.root.topVisible());
  // Nothing has been painted yet, so the record is fresh but not drawn. Its rectangle is already
  // the child's own.
  const WICcontainer::CI& record = scene.root.child(2);
  EXPECT_TRUE(record.fresh && record.visible);
  EXPECT_FALSE(record.owned || record.drawn || record.changed);
  EXPECT_EQ(GRCrect(40, 2, 10, 10), record.rect);
  scene.paint();
  EXPECT_EQ(15u, scene.at(3, 3));
  EXPECT_EQ(5u, scene.at(21, 3));
}

TEST(Container, RaiseMovesTheFocusIndex) {
  Scene scene("raise");
  Probe a({0, 0, 30, 20}, 4), b({10, 5, 30, 20}, 6), c({20, 10, 30, 20}, 8);
  for (Probe* p : {&a, &b, &c}) scene.root.add(p, false, true);
  ASSERT_EQ(0, scene.root.focusIndex());
  scene.paint();
  // The order a, b, c becomes b, c, a. The focus belongs to the child and not to the place, so the
  // index goes from 0 to 2.
  a.notify(kWicRaise, &a);
  EXPECT_EQ(&a, scene.root.child(2).control);
  EXPECT_EQ(2, scene.root.focusIndex());
  EXPECT_TRUE(scene.root.child(2).fresh);
  // The order is now c, a, b. Taking b out from below a moves a from 2 to 1.
  b.notify(kWicRaise, &b);  // below the focused child: the index moves down
  EXPECT_EQ(1, scene.root.focusIndex());
  EXPECT_EQ(&a, scene.root.focusedChild());
  scene.repaint();
  // (35, 12) lies in both b and c but not in a, so shade 6 shows that b was painted after c.
  EXPECT_EQ(6u, scene.at(35, 12));  // b is on top now
}

TEST(Container, HidingTheFocusedChildHandsTheFocusBack) {
  Scene scene("hide");
  Probe a({0, 0, 10, 10}, 4), b({12, 0, 10, 10}, 5), c({24, 0, 10, 10}, 6);
  for (Probe* p : {&a, &b, &c}) scene.root.add(p, false, true);
  scene.paint();
  // The search for a new focus runs backwards: from a at index 0 it goes round to c at 2.
  a.notify(kWicHide, &a);  // backwards from index 0 wraps to the last child
  EXPECT_EQ(2, scene.root.focusIndex());
  EXPECT_TRUE(c.focused);
  EXPECT_FALSE(a.focused);
  c.notify(kWicHide, &c);  // a is invisible: b is next
  EXPECT_EQ(1, scene.root.focusIndex());
  // Once the probe refuses, setFocus(false) no longer clears its state, so the test clears it by
  // hand to have b drawn in its own shade.
  b.takesFocus = false;
  b.focused = false;
  // Showing brings the child back without painting it, so it is not yet drawn, and it must ask for
  // the focus separately.
  c.notify(kWicShow, &c);
  EXPECT_FALSE(scene.root.child(2).drawn);
  c.notify(kWicTakeFocus, &c);
  EXPECT_EQ(2, scene.root.focusIndex());
  // a is still invisible and b refuses, so the index becomes -1, and c loses the focus although no
  // other child gets it.
  c.notify(kWicHide, &c);  // nobody else takes it
  EXPECT_EQ(-1, scene.root.focusIndex());
  EXPECT_FALSE(c.focused);
  scene.repaint();
  EXPECT_EQ(1u, scene.at(2, 2));  // the hidden ones leave the background
  EXPECT_EQ(5u, scene.at(14, 2));
  EXPECT_EQ(1u, scene.at(26, 2));
}

TEST(Container, HidingAChildNeverDrawnTellsNobody) {
  Scene scene("hide-undrawn");
  WICwinSimple window(3);
  window.setSize({60, 20});
  scene.root.add(&window, false, true);
  scene.paint();
  Probe late({2, 2, 8, 8}, 9, false);
  window.add(&late, false, true);
  // The probe was added after the paint and has no pixels on the display. There is nothing to
  // erase, so the window collects no invalid area and its record in the root stays unchanged.
  late.notify(kWicHide, &late);
  EXPECT_FALSE(scene.root.child(0).changed);
  EXPECT_TRUE(window.invalidArea().isEmpty());
  EXPECT_EQ(1, window.notify(77, &late));  // an unknown code: handled, nothing done
  // A control that is not a child is answered with 0, where a child gets 1 even for an unknown
  // code.
  Probe stranger({0, 0, 1, 1}, 1);
  EXPECT_EQ(0, window.notify(kWicChanged, &stranger));
}

TEST(Container, StepsTheFocusByWrapMode) {
  struct Case {
    int wrapMode;
    bool handled;
    int focusAfter;
  };
  // At the last child, mode 1 goes round to index 0, mode 0 leaves the key unhandled and mode -1
  // swallows it; in the last two the focus stays. Of focusAfter only zero or not zero counts: any
  // other number stands for d's index, 3.
  for (const Case c : {Case{1, true, 0}, Case{0, false, 2}, Case{-1, true, 2}}) {
    // The mode is part of the name so that the three pictures do not overwrite one another.
    Scene scene("step-wrap" + std::to_string(c.wrapMode));
    scene.root.keyTranslator = &WICxltWindow;
    scene.root.focusWrapMode = c.wrapMode;
    Probe a({0, 0, 10, 10}, 4), b({12, 0, 10, 10}, 5), plain({24, 0, 10, 10}, 6, false),
        d({36, 0, 10, 10}, 7);
    for (Probe* p : {&a, &b, &plain, &d}) scene.root.add(p, false, true);
    WICkeyMsg forward = key(13);
    scene.root.onKey(forward, false);  // a -> b
    EXPECT_TRUE(forward.handled);
    WICkeyMsg again = key(13);
    scene.root.onKey(again, false);  // the plain control is skipped
    EXPECT_EQ(3, scene.root.focusIndex());
    // The focus is on d, the last child, so this key is the one that meets the wrap mode.
    WICkeyMsg past = key(13);
    scene.root.onKey(past, false);
    EXPECT_EQ(c.handled, past.handled) << c.wrapMode;
    EXPECT_EQ(c.focusAfter == 0 ? 0 : 3, scene.root.focusIndex()) << c.wrapMode;
    WICkeyMsg back = key(12);
    scene.root.onKey(back, false);
    EXPECT_TRUE(back.handled || c.wrapMode == 0);
    scene.paint();
  }
}

TEST(Container, StepFocusAnswers) {
  Scene scene("step-answers");
  // The answers checked here are 3 for a container without children, 2 when the search ends with
  // no other child taking the focus, and 1 when it stops at the end because it may not go round.
  // The first argument is the direction, the second whether to wrap.
  EXPECT_EQ(3, scene.root.stepFocus(true, true));
  Probe plain({0, 0, 4, 4}, 3, false), other({8, 0, 4, 4}, 3, false);
  scene.root.add(&plain, false, true);
  scene.root.add(&other, false, true);
  EXPECT_EQ(2, scene.root.stepFocus(true, true));  // nobody had it, nobody takes it
  EXPECT_EQ(2, scene.root.stepFocus(false, false));
  // Next and previous without a focused child are not handled.
  scene.root.keyTranslator = &WICxltWindow;
  // Without a focused child the key is left for others, although a direct stepFocus call does
  // search.
  WICkeyMsg next = key(13);
  scene.root.onKey(next, false);
  EXPECT_FALSE(next.handled);
  Probe only({16, 0, 4, 4}, 5);
  scene.root.add(&only, false, true);
  EXPECT_EQ(2, scene.root.focusIndex());
  EXPECT_EQ(2, scene.root.stepFocus(true, true));  // a full circle
  EXPECT_EQ(1, scene.root.stepFocus(true, false));
  // The only child that accepts is already the last, so this end is reached at once. The other end
  // is a child that refuses, and the search does not go on to the next one.
  EXPECT_TRUE(scene.root.focusEnd(false));
  EXPECT_FALSE(scene.root.focusEnd(true));  // the first refuses
  EXPECT_FALSE(scene.root.tryMoveFocus(false, true));
}

TEST(Container, FocusEndAndDropFocus) {
  Scene scene("focus-end");
  EXPECT_FALSE(scene.root.focusEnd(true));
  Probe a({0, 0, 4, 4}, 3), b({8, 0, 4, 4}, 3), c({16, 0, 4, 4}, 3);
  scene.root.add(&a, false, true);
  EXPECT_TRUE(scene.root.focusEnd(false));  // one child: true, nothing done
  scene.root.add(&b, false, true);
  scene.root.add(&c, false, true);
  EXPECT_TRUE(scene.root.focusEnd(false));
  EXPECT_TRUE(c.focused);
  EXPECT_FALSE(a.focused);
  EXPECT_TRUE(scene.root.focusEnd(false));
  EXPECT_TRUE(scene.root.tryMoveFocus(true, true));
  EXPECT_EQ(0, scene.root.focusIndex());
  // Dropping looks for a successor backwards, as hiding does: from a at index 0 it goes round to c
  // at 2.
  scene.root.dropFocus();
  EXPECT_EQ(2, scene.root.focusIndex());
  EXPECT_TRUE(c.focused);
  EXPECT_FALSE(a.focused);
}

TEST(Container, PointSelectsTheUpperChild) {
  Scene scene("point");
  WICwinSimple window(2);
  window.x = 10;
  window.y = 5;
  window.setSize({100, 24});
  window.keyTranslator = &WICxltWindow;
  scene.root.add(&window, false, true);
  // Places are relative to the window, which sits at (10, 5). The points below are written as that
  // offset plus the place inside the window.
  Probe lower({0, 0, 40, 20}, 4), upper({20, 4, 40, 20}, 6), side({70, 0, 10, 10}, 8, false);
  for (Probe* p : {&lower, &upper, &side}) window.add(p, false, true);
  ASSERT_EQ(0, window.focusIndex());
  // Inside the window this is (30, 10), which both lower and upper cover. The later child lies on
  // top and gets the focus.
  WICkeyMsg both(kWicPointKey, 10 + 30, 5 + 10);
  scene.root.onKey(both, false);
  EXPECT_TRUE(both.handled);
  EXPECT_EQ(1, window.focusIndex());
  EXPECT_TRUE(upper.focused);
  EXPECT_FALSE(lower.focused);
  WICkeyMsg same(kWicPointKey, 10 + 30, 5 + 10);
  scene.root.onKey(same, false);
  EXPECT_TRUE(same.handled);
  // (72, 2) inside the window hits side, which refuses: the key counts as handled, but the focus
  // stays with upper.
  WICkeyMsg refusing(kWicPointKey, 10 + 72, 5 + 2);
  scene.root.onKey(refusing, false);
  EXPECT_TRUE(refusing.handled);
  EXPECT_EQ(1, window.focusIndex());
  WICkeyMsg nothing(kWicPointKey, 10 + 90, 5 + 20);
  window.onKey(nothing, false);
  EXPECT_FALSE(nothing.handled);
  scene.paint();
}

// under spans x 10 to 19 and y 4 to 13, wholly within over, which spans x 8 to 27 and y 2 to 17.
// The child below is the hidden one; over itself is not.
TEST(Container, CoveredChildrenAreNotDrawn) {
  Scene scene("hidden");
  Probe under({10, 4, 10, 10}, 4, false), over({8, 2, 20, 16}, 6, false),
      apart({40, 2, 10, 10}, 8, false);
  for (Probe* p : {&under, &over, &apart}) scene.root.add(p, false, true);
  scene.root.markHidden();
  EXPECT_TRUE(scene.root.child(0).hidden);
  EXPECT_FALSE(scene.root.child(1).hidden);
  // Touching edges count as inside.
  under.x = 8;
  under.y = 2;
  // The place was changed without a notice, so this relies on markHidden reading the children's
  // present position.
  scene.root.markHidden();
  EXPECT_TRUE(scene.root.child(0).hidden);
  scene.paint();
  EXPECT_EQ(0, under.draws);
  // A covered child counts as drawn although its draw was never called, so the flag says that the
  // container has dealt with it, not that its pixels are on the display.
  EXPECT_TRUE(scene.root.child(0).drawn);
  EXPECT_EQ(1, over.draws);
}

// A display that counts its drawing steps.
class CountingDisplay : public GRCdisplay {
 public:
  explicit CountingDisplay(const GRCpoint& size) : GRCdisplay(size) {}
  void afterDraw() override { ++steps; }
  int steps = 0;
};

TEST(Container, RedrawWithNothingChangedDrawsNothing) {
  CountingDisplay display({64, 32});
  display.clear(0);
  WICdesktopSimple root(display, 1);
  Probe a({2, 2, 10, 10}, 4), b({20, 2, 10, 10}, 5);
  root.add(&a, false, true);
  root.add(&b, false, true);
  // Both children are fresh, so this first redraw paints them. The dirty list and the step count
  // are then reset so that the second redraw is measured alone.
  root.redraw(display, {});
  EXPECT_EQ(1, a.draws);
  display.dirty().clear();
  display.steps = 0;
  root.redraw(display, {});
  EXPECT_EQ(0, display.steps);
  EXPECT_TRUE(display.dirty().isEmpty());
  // The sum is 2, and a has drawn once, so b has drawn once too.
  EXPECT_EQ(1, a.draws + b.draws - 1);
}

TEST(Container, AMovedChildIsRepaintedAtBothPlaces) {
  Scene scene("moved");
  Probe still({60, 2, 20, 20}, 5, false), mover({2, 2, 16, 12}, 9, false);
  scene.root.add(&still, false, true);
  scene.root.add(&mover, false, true);
  scene.paint();
  ASSERT_EQ(9u, scene.at(4, 4));
  // The record still holds the old rectangle when the notice arrives. That is how the container
  // can mark the child as moved and restore the background it leaves behind.
  mover.moveTo(30, 10);
  EXPECT_TRUE(scene.root.child(1).moved);
  scene.repaint();
  EXPECT_EQ(2, mover.draws);
  EXPECT_EQ(1, still.draws);  // no dirty slot reaches it
  EXPECT_EQ(1u, scene.at(4, 4));
  EXPECT_EQ(9u, scene.at(31, 11));
  // One bounding rectangle has to hold both the place left and the place taken, or one of them
  // would not reach the screen.
  const GRCrect bounds = scene.display.dirty().bounds();
  EXPECT_TRUE(GRCrect(2, 2, 16, 12).isInside(bounds));
  EXPECT_TRUE(GRCrect(30, 10, 16, 12).isInside(bounds));
  EXPECT_FALSE(scene.root.child(1).moved);
  // After the repaint the record holds the new place, so a further move is measured from here.
  EXPECT_EQ(GRCrect(30, 10, 16, 12), scene.root.child(1).rect);
}

TEST(Container, ChangedChildrenAndThoseAbovePaintedPixels) {
  Scene scene("changed");
  Probe below({10, 4, 30, 20}, 4, false), above({30, 8, 20, 10}, 6, false),
      far({80, 4, 10, 10}, 8, false);
  for (Probe* p : {&below, &above, &far}) scene.root.add(p, false, true);
  scene.paint();
  // A changed colour goes unnoticed by itself; the notice below is what makes the container
  // repaint the child.
  below.colour = 7;
  below.notify(kWicChanged, &below);
  scene.repaint();
  EXPECT_EQ(2, below.draws);
  EXPECT_EQ(2, above.draws);  // drawn again over what below painted
  EXPECT_EQ(1, far.draws);
  // (35, 10) lies in both boxes and must show the upper one, which is why above is drawn again
  // without having changed. (12, 6) lies in below alone.
  EXPECT_EQ(6u, scene.at(35, 10));
  EXPECT_EQ(7u, scene.at(12, 6));
}

TEST(Container, RemoveAllDeletesOwnedChildren) {
  Scene scene("remove-all");
  int deaths = 0;
  auto window = std::make_unique<WICwinSimple>(3);
  window->setSize({100, 20});
  for (int i = 0; i < 5; ++i)
    window->add(new Probe({i * 12, 2, 10, 10}, 4, true, &deaths), true, true);
  // Added as borrowed, because the unique_ptr owns the window; as an owned child it would be
  // deleted twice.
  scene.root.add(window.get(), false, true);
  scene.paint();
  window->removeAll(true);
  EXPECT_EQ(5, deaths);
  EXPECT_EQ(0, window->childCount());
  EXPECT_EQ(-1, window->focusIndex());
  // The probes start at x 0, 12, 24, 36 and 48 and are 10 wide, so together they reach from 0 to
  // 58. The gaps between them are part of the one area to repaint.
  EXPECT_EQ(GRCrect(0, 2, 58, 10), window->invalidArea());
  scene.repaint();
  EXPECT_EQ(3u, scene.at(5, 5));

  // Owned children die with their container, borrowed ones outlive it.
  int kept = 0;
  Probe borrowed({0, 0, 4, 4}, 2, true, &kept);
  window->add(new Probe({10, 0, 4, 4}, 2, true, &deaths), true, true);
  window->add(&borrowed, false, true);
  // The window deletes the probe it owns, taking deaths from 5 to 6, and lets go of the borrowed
  // one by clearing its parent.
  window.reset();
  EXPECT_EQ(6, deaths);
  EXPECT_EQ(0, kept);
  EXPECT_EQ(nullptr, borrowed.parent);
  EXPECT_EQ(0, scene.root.childCount());  // the window told the root it was gone
}

TEST(Container, AChildDestroyedInPlaceIsForgotten) {
  Scene scene("gone");
  Probe a({0, 0, 10, 10}, 4);
  auto b = std::make_unique<Probe>(GRCrect{20, 0, 10, 10}, 5);
  Probe c({40, 0, 10, 10}, 6);
  scene.root.add(&a, false, true);
  scene.root.add(b.get(), false, true);
  scene.root.add(&c, false, true);
  // The first child got the focus on adding, so b has to ask for it. This makes the case the
  // harder one, where the child that vanishes is the focused one.
  b->notify(kWicTakeFocus, b.get());
  ASSERT_EQ(1, scene.root.focusIndex());
  scene.paint();
  // The dying child makes the root drop its record, pass the focus backwards to a, and note the
  // freed rectangle. c moves down to index 1.
  b.reset();
  EXPECT_EQ(2, scene.root.childCount());
  EXPECT_EQ(0, scene.root.focusIndex());
  EXPECT_TRUE(a.focused);
  EXPECT_EQ(GRCrect(20, 0, 10, 10), scene.root.invalidArea());
  scene.repaint();
  EXPECT_EQ(1u, scene.at(22, 2));
}

TEST(Container, FindByIdSearchesTheWholeTree) {
  Scene scene("find");
  WICwinSimple left(2), right(3);
  Probe l1({0, 0, 4, 4}, 1), r1({0, 0, 4, 4}, 1);
  l1.id = 11;
  r1.id = 21;
  right.id = 20;
  scene.root.add(&left, false, true);
  scene.root.add(&right, false, true);
  left.add(&l1, false, true);
  right.add(&r1, false, true);
  EXPECT_EQ(&r1, l1.findById(21, nullptr));  // up through the root, down the other side
  EXPECT_EQ(&right, left.findById(20, nullptr));
  EXPECT_EQ(&l1, scene.root.findById(11, nullptr));
  EXPECT_EQ(nullptr, scene.root.findById(99, nullptr));
  // With right passed as the second argument the search does not answer right itself, and no other
  // control has the id 20.
  EXPECT_EQ(nullptr, right.findById(20, &right));
}

TEST(WinSimple, FramesShowTheFocus) {
  Scene scene("frames");
  // The numbers are the background, the frame shade with the focus, the shade without it, and the
  // frame width. A negative width is taken as 0.
  WICwinSimple framed(4, 15, 8, 2), plain(5), negative(6, 15, 8, -3);
  EXPECT_EQ(0, negative.frameWidth);
  framed.setSize({40, 20});
  plain.x = 50;
  plain.setSize({40, 20});
  Probe blocker({100, 0, 10, 10}, 2);
  scene.root.add(&blocker, false, true);  // holds the root's focus
  scene.root.add(&framed, false, true);
  scene.root.add(&plain, false, true);
  scene.paint();
  EXPECT_EQ(8u, scene.at(0, 0));
  EXPECT_EQ(8u, scene.at(39, 19));
  // With a frame of two pixels, (2, 2) is the first point inside it and already shows the
  // background.
  EXPECT_EQ(4u, scene.at(2, 2));
  EXPECT_EQ(5u, scene.at(50, 0));
  EXPECT_TRUE(framed.setFocus(true));
  EXPECT_TRUE(scene.root.child(1).changed);
  scene.repaint();
  EXPECT_EQ(15u, scene.at(1, 1));
  EXPECT_EQ(4u, scene.at(20, 10));
  // This redraw settles what the focus change left pending, so that the flags checked next come
  // from the calls that follow.
  scene.display.dirty().clear();
  scene.root.redraw(scene.display, {});
  EXPECT_TRUE(framed.setFocus(true));  // unchanged: no repaint asked
  EXPECT_FALSE(scene.root.child(1).changed);
  EXPECT_TRUE(plain.setFocus(true));  // no frame: never asks
  EXPECT_FALSE(scene.root.child(2).changed);
  EXPECT_TRUE(plain.focused());
}

TEST(WinSimple, BackgroundInsideTheFrameLeavesTheFrame) {
  GRCdisplay display({40, 20});
  display.clear(0);
  WICwinSimple window(4, 15, 8, 2);
  window.setSize({40, 20});
  // The rectangle lies clear of the two-pixel frame, so only background is painted and the corner
  // keeps the display's 0.
  window.drawBackground(display, {}, GRCrect(5, 5, 4, 4));
  EXPECT_EQ(0u, display.getPixel({0, 0}));
  EXPECT_EQ(4u, display.getPixel({6, 6}));
  // This one covers x 0 to 3 and so touches the left frame. The whole frame is then drawn again,
  // corner included, although (0, 0) lies outside the rectangle.
  window.drawBackground(display, {}, GRCrect(0, 5, 4, 4));
  EXPECT_EQ(8u, display.getPixel({0, 0}));
}

TEST(Desktop, TakesTheDisplaysSize) {
  GRCdisplay display({256, 64});
  // The desktop refers to the display it is given instead of copying it, so the display must
  // outlive it. It asks for a repaint from the start.
  WICdesktopSimple desk(display, 0);
  EXPECT_EQ(256, desk.width);
  EXPECT_EQ(64, desk.height);
  EXPECT_TRUE(desk.needsRepaint);
  EXPECT_EQ(&display, &desk.display());
  EXPECT_TRUE(desk.setFocus(false));
}

}  // namespace
