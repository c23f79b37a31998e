// What every control owns and releases: each is made and destroyed on its own, as an
// owned child of a container (the container frees it), as a borrowed child (the owner
// frees it after the container), and destroyed while its container lives. Run in the
// sanitizer build, a leak or a double free fails the test.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "SheetPictures.h"
#include "graphics/GRCdisplay.h"
#include "support/HandTicks.h"
#include "support/UnitRoot.h"
#include "widgets/GRCfontlibM.h"
#include "widgets/GRCuiFonts.h"
#include "widgets/WICcBMPshape.h"
#include "widgets/WICcBitmap.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcGridText.h"
#include "widgets/WICcIPnumber2sv.h"
#include "widgets/WICcIndic1.h"
#include "widgets/WICcInfo1.h"
#include "widgets/WICcLED1.h"
#include "widgets/WICcLabel.h"
#include "widgets/WICcMeter.h"
#include "widgets/WICcMultiPict.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcPicshow.h"
#include "widgets/WICcProgress.h"
#include "widgets/WICcScollIndic2.h"
#include "widgets/WICcScrolltext.h"
#include "widgets/WICcSlider1sv.h"
#include "widgets/WICcTextbox2sv.h"
#include "widgets/WICcontainer.h"
#include "widgets/WICctrlDemo.h"
#include "widgets/WICtimer.h"

namespace {

// A timer host for the tests that supplies a time but no wake-ups. Timers started by the controls
// stay listed in it until something removes them, which is what lets the fixture's TearDown ask
// first() whether one was left behind.
class HandHost : public WICtimerHostBase {
 public:
  // Dividing by 1000 drops the remainder, so a tick count of 2999 gives 2.
  uint64_t now() override { return static_cast<uint64_t>(QNFtickUs() / 1000); }
  // The deadline is dropped: nothing calls back when a timer falls due, so a control is destroyed
  // with its timer still running.
  void armAt(uint64_t /*deadline*/) override {}
};

// A control of type T that counts its destruction.
template <class T>
class Counted : public T {
 public:
  // The arguments are taken by value and passed to T as named variables, so a move-only argument
  // does not compile, and a T that kept a reference to one would be left with a dangling one.
  template <class... Args>
  explicit Counted(int* deaths, Args... args) : T(args...), deaths_(deaths) {}
  // Runs before T's own destructor. The override makes the compiler reject a T whose destructor is
  // not virtual.
  ~Counted() override { ++*deaths_; }

 private:
  // Not owned: it points at a counter local to the test, which must be declared before whatever
  // destroys the control.
  int* deaths_;
};

// The library is static, so it is built on the first call and kept until the program ends; later
// calls set the same table again.
const uint8_t* uiFont() {
  static GRCfontlibM library;
  library.setTable(grcUiFontTable());
  return library.findByName("F9x5p");
}

// Everything the controls borrow: it outlives them all.
struct Borrowed {
  Borrowed() {
    // One picture serves three makers: WICcPicshow uses the loaded sheet, WICcMultiPict the file,
    // and WICcBMPshape the raw bytes.
    const qntest::Bytes bmp = qntest::sheetBmp({25, 17, {9, 17}, {9}});
    // The copy comes before loadMemory so that the sheet is loaded from the member's bytes; the
    // local bmp is gone when the constructor returns.
    image = bmp;
    if (sheet.loadMemory(image.data(), static_cast<int>(image.size()),
                         QNTpicDec::Readers::kBmpOnly) != 0)
      ADD_FAILURE() << "sheet";
    // The path must match the one the WICcMultiPict maker loads.
    root.writeFile("/tmp/looks.bmp", std::string(bmp.begin(), bmp.end()));
    font.setData(uiFont());
  }
  // Declared first, so it exists before the constructor body writes the file and is destroyed
  // after all other members.
  qntest::UnitRoot root;
  GRCfont font;
  // One manager for each bound control: a manager must not outlive its variables in
  // use, and each of these is used by nobody once its control is gone.
  std::vector<std::unique_ptr<QNTsvarManager>> managers;
  QNTpicture sheet;
  qntest::Bytes image;
  const uint8_t bits[2] = {0x1B, 0xE4};
  const uint32_t map[4] = {0, 5, 10, 15};
  const uint32_t pattern[16] = {9, 10, 11, 12, 13, 14, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6};
};

using Maker = std::function<WICctrlBase*(int* deaths, Borrowed& b)>;

// The name labels failures. Each call of make returns a new control as a raw pointer, and the
// caller must delete it or hand it to an owner.
struct Kind {
  const char* name;
  Maker make;
};

// Attaches a bound control to a manager of its own.
template <class C>
C* bound(C* control, Borrowed& b, int32_t id) {
  // The vector holds pointers, so when it grows the managers themselves stay where they are and
  // the addresses given to earlier controls remain valid.
  b.managers.push_back(std::make_unique<QNTsvarManager>());
  control->attach(b.managers.back().get(), id, nullptr);
  return control;
}

// Each control set up as a window would, running timers included: every control of the
// toolkit, and containers holding children of their own.
std::vector<Kind> kinds() {
  // The list is built afresh on each call, but no control is made until a maker is called. The
  // tests can therefore use kinds().size() as the expected number of deaths.
  return {
      {"WICcButton1",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcButton1>(d, "Call");
         c->setFont(b.font);
         c->setText("Dial");
         return c;
       }},
      {"WICcButton2", [](int* d, Borrowed&) { return new Counted<WICcButton2>(d, "OK"); }},
      {"WICcInfo1",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcInfo1>(d, "i");
         c->setFont(0, b.font);
         c->setText("Information");
         return c;
       }},
      {"WICcLabel",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcLabel>(d, "Label");
         c->setFont(b.font);
         // This text has 21 characters against 5 in the first, so it cannot fit into room sized
         // for the first one.
         c->setText("Another label, longer");
         return c;
       }},
      {"WICcCombined1",
       [](int* d, Borrowed& b) {
         // The inner box is not Counted, so this kind still adds one death, not two. Nothing here
         // deletes it: if the combined control did not release it, only the leak check would tell.
         auto* inner = new WICcTextbox2();
         inner->setText("inner");
         auto* c = new Counted<WICcCombined1>(d, inner, 30);
         c->setFont(b.font);
         c->setLabel("Name");
         return c;
       }},
      {"WICcScrolltext",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcScrolltext>(d);
         c->setFont(b.font);
         if (c->puts("first line\nsecond line\nthird\n") < 0) ADD_FAILURE();
         return c;
       }},
      {"WICcSlider1", [](int* d, Borrowed&) { return new Counted<WICcSlider1>(d); }},
      {"WICcSlider1sv",
       [](int* d, Borrowed& b) {
         // Binding comes first, so the calls below act on a control that already has its variable.
         auto* c = bound(new Counted<WICcSlider1sv>(d), b, 39);
         c->setLive(true);
         c->set(6);
         c->markChanged();
         return c;
       }},
      {"WICcMultiText1",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcMultiText1>(d);
         c->setFont(&b.font);
         c->setItems(":one:two:three", nullptr);
         c->emptyText = "none";
         return c;
       }},
      {"WICcMultiText1svS",
       [](int* d, Borrowed& b) {
         auto* c = bound(new Counted<WICcMultiText1svS>(d), b, 1);
         c->setItems(":UTC:CET", nullptr);
         c->selectAndStore(1);
         return c;
       }},
      {"WICcMultiText1svU",
       [](int* d, Borrowed& b) {
         auto* c = bound(new Counted<WICcMultiText1svU>(d), b, 17);
         c->setItems(":Off:On", nullptr);
         c->set(1);
         return c;
       }},
      {"WICcTextbox2", [](int* d, Borrowed&) { return new Counted<WICcTextbox2>(d); }},
      {"WICcTextbox2sv",
       [](int* d, Borrowed& b) {
         auto* c = bound(new Counted<WICcTextbox2sv>(d), b, 2);
         c->setFont(b.font);
         c->set(QNTastr("unit name"));
         // Text and focus are set before the key is sent, so the key reaches a focused control
         // that already holds a value.
         c->setFocus(true);
         WICkeyMsg press(14);
         c->onKey(press, false);  // editing, its blink timer running
         return c;
       }},
      {"WICcTextbox2svS",
       [](int* d, Borrowed& b) {
         auto* c = bound(new Counted<WICcTextbox2svS>(d), b, 84);
         c->set(8080);
         return c;
       }},
      {"WICcTextbox2svU",
       [](int* d, Borrowed& b) {
         auto* c = bound(new Counted<WICcTextbox2svU>(d), b, 15);
         c->setEmptyValue(true, 0);
         c->set(300);
         return c;
       }},
      {"WICcIPnumber2", [](int* d, Borrowed&) { return new Counted<WICcIPnumber2>(d); }},
      {"WICcIPnumber2sv",
       [](int* d, Borrowed& b) {
         auto* c = bound(new Counted<WICcIPnumber2sv>(d), b, 3);
         c->set(0xC0A80101);
         return c;
       }},
      {"WICcGridText",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcGridText>(d);
         c->setFont(b.font);
         c->setGrid(2, 2);
         for (const char* text : {"a", "b", "c"}) c->add({0, QNTastr(text)});
         return c;
       }},
      {"WICcMultiPict",
       [](int* d, Borrowed&) {
         auto* c = new Counted<WICcMultiPict>(d);
         if (c->loadPictures("/tmp/looks.bmp") != 0) ADD_FAILURE() << "looks";
         return c;
       }},
      {"WICcProgress",
       [](int* d, Borrowed&) {
         auto* c = new Counted<WICcProgress>(d);
         c->setValue(0.4);
         return c;
       }},
      {"WICwinSimple",
       [](int* d, Borrowed&) {
         auto* c = new Counted<WICwinSimple>(d, 2u);
         // Both children are handed over with true and neither is Counted, so the window with its
         // children adds a single death.
         c->add(new WICcLED1(), true, true);
         c->add(new WICcMultiText1svS(), true, true);
         return c;
       }},
      {"WICcIndic1",
       [](int* d, Borrowed&) {
         auto* c = new Counted<WICcIndic1>(d);
         c->setLayout(true, 0, uiFont());
         c->setLabel("SERVER");
         c->setState(WICcIndic1::kOn, 500);
         return c;
       }},
      {"WICcLED1",
       [](int* d, Borrowed&) {
         auto* c = new Counted<WICcLED1>(d);
         c->setLayout(false, 1, uiFont());
         c->setLabel("TX");
         c->flash(15, 0, 250, 0);
         return c;
       }},
      {"WICcMeter",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcMeter>(d);
         c->setStyle(WICcMeter::kUpwards, b.pattern);
         c->setLevel(0.5);
         return c;
       }},
      {"WICcPicshow",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcPicshow>(d);
         // The sheet stays the fixture's property; a control that freed it would cause a second
         // release when Borrowed is destroyed.
         c->loadPictures(&b.sheet);
         c->setPicture(3);
         return c;
       }},
      {"WICcBitmap",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcBitmap>(d);
         c->setBitmap({4, 2}, b.bits, 2, b.map);
         return c;
       }},
      {"WICcBMPshape",
       [](int* d, Borrowed& b) {
         auto* c = new Counted<WICcBMPshape>(d);
         c->setImage(b.image.data(), nullptr);
         return c;
       }},
      {"WICctrlDemo", [](int* d, Borrowed&) { return new Counted<WICctrlDemo>(d, 1, 2, false); }},
      {"WICcScollIndic2",
       [](int* d, Borrowed&) {
         auto* c = new Counted<WICcScollIndic2>(d, 15u, 10u, 0u);
         c->set(3, 4, 10);
         return c;
       }},
  };
}

// Each test gets a new fixture, so managers and timers do not carry over. Controls must be gone by
// the end of the test body, because TearDown checks for remaining timers while the host and the
// borrowed data still exist.
class Ownership : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the new host is made, and again in TearDown once it is gone, so no test
    // starts with the host of the one before.
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
    host = std::make_unique<HandHost>();
  }
  void TearDown() override {
    // This has to come before the reset, while there is still a host to ask.
    EXPECT_EQ(nullptr, host->first()) << "a destroyed control left its timer behind";
    host.reset();
    WICtimerHostBase::replaceProcessHostForTest(nullptr);
  }
  // Places and paints the control so that it holds whatever drawing gives it.
  static void paint(WICctrlBase* c, GRCdisplay& display) {
    // Position and size are set before absolutePosition() is asked for. At 2,2 with 40 by 30
    // pixels the control ends at 42,32, well inside the 64 by 64 display.
    c->x = 2;
    c->y = 2;
    c->setSize({40, 30});
    display.clear(0);
    c->draw(display, c->absolutePosition());
  }

  qntest::HandTicks clock;
  std::unique_ptr<HandHost> host;
  Borrowed borrowed;
  GRCdisplay display{GRCpoint(64, 64)};
};

TEST_F(Ownership, EveryControlAlone) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    // Counted anew for each kind, so a wrong number is reported under the name of the control that
    // caused it.
    int deaths = 0;
    WICctrlBase* c = kind.make(&deaths, borrowed);
    paint(c, display);
    delete c;
    EXPECT_EQ(1, deaths);
  }
}

TEST_F(Ownership, OwnedChildrenGoWithTheirContainer) {
  // Declared outside the block because the children still write to it while the window is being
  // destroyed.
  int deaths = 0;
  {
    WICwinSimple window(0);
    window.setSize({64, 64});
    for (const Kind& kind : kinds()) {
      WICctrlBase* c = kind.make(&deaths, borrowed);
      // From here the window owns the control and the test must not delete it. Painting follows
      // the add, so the control is drawn as a child with its parent set.
      window.add(c, true, true);
      paint(c, display);
    }
    window.draw(display, {0, 0});
    EXPECT_EQ(static_cast<int32_t>(kinds().size()), window.childCount());
  }
  EXPECT_EQ(static_cast<int>(kinds().size()), deaths);
}

TEST_F(Ownership, BorrowedChildrenOutliveTheirContainer) {
  int deaths = 0;
  // Declared before the window, so the controls are still alive when the window's destructor lets
  // go of them.
  std::vector<std::unique_ptr<WICctrlBase>> controls;
  {
    WICwinSimple window(0);
    for (const Kind& kind : kinds()) {
      // The vector owns the control at once. Its growth moves only the pointers, so the address
      // given to the window on the next line stays good.
      controls.emplace_back(kind.make(&deaths, borrowed));
      window.add(controls.back().get(), false, true);
    }
  }
  // Any count above zero here would mean that the window freed a child it had only borrowed.
  EXPECT_EQ(0, deaths);
  // The parent must be cleared, or a control destroyed later would still point at a window that no
  // longer exists.
  for (const auto& c : controls) EXPECT_EQ(nullptr, c->parent);
  // Destroys the controls now, so that the deaths can be compared while the counter is in scope.
  controls.clear();
  EXPECT_EQ(static_cast<int>(kinds().size()), deaths);
}

TEST_F(Ownership, AChildDestroyedInsideItsContainerIsForgotten) {
  int deaths = 0;
  // One window lives through the whole loop, so a child it failed to forget would show in the next
  // count or be freed again at the end.
  WICwinSimple window(0);
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    WICctrlBase* c = kind.make(&deaths, borrowed);
    // Added as owned, the harder case: both the delete below and the window could free it, so the
    // control's destruction must take it off the window's list.
    window.add(c, true, false);
    // A failure here leaves the test at once, with the control still in the hands of the window,
    // which then frees it.
    ASSERT_EQ(1, window.childCount());
    delete c;
    EXPECT_EQ(0, window.childCount());
  }
  EXPECT_EQ(static_cast<int>(kinds().size()), deaths);
}

}  // namespace
