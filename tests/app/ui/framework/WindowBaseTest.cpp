// The window base on a test window of three pages and one of one page under a plain
// desktop: the knob's paging and wrapping, ESC to the default control, the phonebook,
// dial and disconnect keys, help through the popup, the page operations, the layout
// rectangles, the scroll indicator's feed and the factories' look, with a picture of
// each page.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/framework/R7win.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcIPnumber2sv.h"
#include "widgets/WICcLabel.h"
#include "widgets/WICcMultiText1.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcTextbox2sv.h"
#include "widgets/WICkeyxlt.h"

namespace {

using uitest::TestWindow;

// The key codes the windows see: 12 and 13 are one knob click back and forward, 15 is ESC and 1
// asks for help.
constexpr int32_t kKnobBack = 12;
constexpr int32_t kKnobForward = 13;
constexpr int32_t kEscape = 15;
constexpr int32_t kHelpKey = 1;

// Both passes of a key, as the front panel delivers it.
bool press(WICctrlBase& target, int32_t code) {
  WICkeyMsg message(code);
  // One message object serves both passes, so its handled flag carries over. The second pass runs
  // only if the first left the key open, and the return value tells whether either of them took
  // it.
  target.onKey(message, false);
  if (!message.handled) target.onKey(message, true);
  return message.handled;
}

// The window's child that has the focus.
WICctrlBase* focused(R7win& window) { return window.focusedChild(); }

// A model, the desktop with the windows the keys reach, the popup, and the test windows.
struct Screen {
  // The constructor puts all seven windows on the desktop but activates none. Each test therefore
  // calls R7win::activate itself before it presses keys.
  Screen()
      : model(nullptr, false, nullptr),
        desk(display, 0),
        mainMenu(&model, R7winId::kMainMenu),
        phonebook(&model, R7winId::kPhonebook),
        dial(&model, R7winId::kManualDial),
        disconnect(&model, R7winId::kDisconnect),
        popup(&model, nullptr),
        paged(&model, 40),
        single(&model, 41) {
    for (R7win* w : {&mainMenu, &phonebook, &dial, &disconnect}) {
      w->setScrollbarWidth(R7win::kScrollbarWidth);
      w->setSize({256, 64});
      desk.add(w, false, true);
    }
    // Pages and controls are built before the two windows join the desktop. The popup is added
    // last.
    buildPaged();
    buildSingle();
    desk.add(&paged, false, true);
    desk.add(&single, false, true);
    desk.add(&popup, false, true);
    // The popup is hidden straight after it is added, so that it comes up only when a help key
    // asks for it.
    popup.notify(kWicHide, &popup);
    // The help key finds the popup through the model. The help test sets this pointer to null to
    // check the key without one.
    model.popup = &popup;
  }
  // The windows are members of Screen and are declared after the desktop, so they are destroyed
  // before it. Taking them off first keeps the desktop from holding pointers to dead windows, and
  // false matches the way they were added, unlike the heap-made controls, which are added with
  // true.
  ~Screen() { desk.removeAll(false); }

  // Three pages of three buttons each, ids 100 + n.
  void buildPaged() {
    // The indicator's width has to be set before any button is placed, because rowRect subtracts
    // it from the row's width.
    paged.setScrollbarWidth(R7win::kScrollbarWidth);
    paged.setSize({256, 64});
    const GRCfont font = model.font("F9x5p");
    R7win::Controls page;
    for (int p = 0; p < 3; ++p) {
      for (int row = 0; row < 3; ++row) {
        const std::string caption = "Page " + std::to_string(p + 1) + " row " + std::to_string(row);
        captions.push_back(caption);
        WICcButton2* b = paged.newButtonAt(captions.back().c_str(), paged.rowRect(row), font);
        // The ids run on across the pages: page index 1, row 2 gives 100 + 1 * 3 + 2 = 105. The
        // tests read both the page and the place on it from the id.
        b->id = 100 + p * 3 + row;
        b->messageAgent = &paged;
        paged.add(b, true, true);
        page.add(b);
        pagedButtons.push_back(b);
      }
      paged.addPage(page);
      // addPage takes the controls out of the list it is given, so the same local list starts
      // empty for the next page.
      EXPECT_EQ(0, page.count());
    }
  }
  // One page of a button, a selector and a text entry.
  void buildSingle() {
    single.setScrollbarWidth(R7win::kScrollbarWidth);
    single.setSize({256, 64});
    const GRCfont font = model.font("F9x5p");
    R7win::Controls page;
    WICcButton2* b = single.newButtonAt("Alone", single.cellRect(false, 0), font);
    WICcMultiText1* s = single.newSelector(font);
    s->setItems(":One:Two", nullptr);
    // The selector and text entry factories take only a font, so position and size are set here
    // from the window's own grid. The button gets its rectangle in the call.
    const GRCrect r = single.cellRect(true, 0);
    s->x = r.x;
    s->y = r.y;
    s->setSize(r.size());
    WICcTextbox2sv* e = single.newTextEntry(font);
    const GRCrect r2 = single.rowRect(1);
    e->x = r2.x;
    e->y = r2.y;
    e->setSize(r2.size());
    e->setText("text");
    // The help test relies on these ids: 36 has a help text of its own, while 62 and 999 get the
    // fallback text. The ids also show the focus order 36, 62, 999 in the wrapping test.
    b->id = 36;
    s->id = 62;
    e->id = 999;
    // The element type is spelled out because the three pointers have different types, and a plain
    // braced list could not deduce a common one.
    for (WICctrlBase* c : std::initializer_list<WICctrlBase*>{b, s, e}) {
      c->messageAgent = &single;
      single.add(c, true, true);
      page.add(c);
      singleControls.push_back(c);
    }
    single.addPage(page);
  }

  qntest::UnitRoot root;
  // The timer host installs itself in its constructor and is declared ahead of the model and the
  // widgets. They are thus created and destroyed while it is in place.
  uitest::ManualTimerHost host;
  R7sysifc model;
  GRCdisplay display{GRCpoint{256, 64}};
  WICdesktopSimple desk;
  TestWindow mainMenu, phonebook, dial, disconnect;
  R7popup popup;
  TestWindow paged, single;
  // The members from here on are filled by the build functions. These run in the constructor's
  // body, when every member already exists.
  std::vector<std::string> captions;
  std::vector<WICcButton2*> pagedButtons;
  std::vector<WICctrlBase*> singleControls;
};

TEST(WindowBase, TheKnobPagesWithoutWrapAndFocusesTheFirstOrLastControl) {
  Screen s;
  R7win::activate(&s.paged);
  ASSERT_EQ(3, s.paged.pageCount());
  EXPECT_EQ(0, s.paged.currentPage);

  struct Step {
    int32_t key;
    int32_t page;
    int32_t focusedId;
  };
  // Each row is a key and the state expected after it, starting from control 100. Forward from 102
  // turns to page 1 and lands on its first control, 103; back from 103 returns to page 0 and lands
  // on its last, 102.
  const Step steps[] = {
      {kKnobForward, 0, 101}, {kKnobForward, 0, 102}, {kKnobForward, 1, 103},
      {kKnobBack, 0, 102},    {kKnobForward, 1, 103}, {kKnobForward, 1, 104},
      {kKnobForward, 1, 105}, {kKnobForward, 2, 106}, {kKnobForward, 2, 107},
      {kKnobForward, 2, 108}, {kKnobForward, 2, 108},  // the last page's end: nothing
  };
  // The first control took the focus when it was added.
  ASSERT_NE(nullptr, focused(s.paged));
  EXPECT_EQ(100, focused(s.paged)->id);
  for (const Step& step : steps) {
    // The key counts as handled even at the end of the last page, where neither page nor focus
    // moves.
    EXPECT_TRUE(press(s.paged, step.key)) << step.focusedId;
    EXPECT_EQ(step.page, s.paged.currentPage) << step.focusedId;
    ASSERT_NE(nullptr, focused(s.paged));
    EXPECT_EQ(step.focusedId, focused(s.paged)->id);
  }
}

TEST(WindowBase, APagesPictureShowsOnlyItsControls) {
  Screen s;
  R7win::activate(&s.paged);
  for (int p = 0; p < 3; ++p) {
    ASSERT_TRUE(s.paged.showPage(p));
    s.paged.updateScrollbar();
    s.display.clear(0);
    s.paged.draw(s.display, {0, 0});
    EXPECT_TRUE(qntest::keptAsPng(s.display, "ui-window-page" + std::to_string(p + 1)));
    for (int i = 0; i < 9; ++i) {
      // The buttons were added in page order, so child i belongs to page i / 3: children 3 to 5
      // are visible only while page 1 is shown.
      const bool onPage = i / 3 == p;
      EXPECT_EQ(onPage, s.paged.child(i).visible) << "page " << p << " control " << i;
    }
  }
  R7win::activate(&s.single);
  s.display.clear(0);
  s.single.draw(s.display, {0, 0});
  EXPECT_TRUE(qntest::keptAsPng(s.display, "ui-window-single"));
}

TEST(WindowBase, WithOnePageTheKnobWrapsTheFocus) {
  Screen s;
  R7win::activate(&s.single);
  EXPECT_EQ(36, focused(s.single)->id);
  // The first control has the focus, so a step back wraps to the last one, 999, and the next step
  // forward wraps to 36 again. With several pages the knob stops at the end instead.
  EXPECT_TRUE(press(s.single, kKnobBack));
  EXPECT_EQ(999, focused(s.single)->id);
  EXPECT_TRUE(press(s.single, kKnobForward));
  EXPECT_EQ(36, focused(s.single)->id);
  EXPECT_TRUE(press(s.single, kKnobForward));
  EXPECT_EQ(62, focused(s.single)->id);
  // stepFocus moves the focus without a key message, from 62 on to 999.
  EXPECT_TRUE(s.single.stepFocus(true));
  EXPECT_EQ(999, focused(s.single)->id);
}

TEST(WindowBase, EscapeBringsTheDefaultControlButNeverTheWindowItself) {
  Screen s;
  R7win::activate(&s.paged);
  // The window's default id is the main menu unless a test changes it, so ESC moves the desktop's
  // focus there.
  EXPECT_TRUE(press(s.paged, kEscape));
  EXPECT_EQ(&s.mainMenu, s.desk.focusedChild());

  // The main menu with its own id as default finds nothing else: unhandled.
  EXPECT_FALSE(press(s.mainMenu, kEscape));
  EXPECT_EQ(&s.mainMenu, s.desk.focusedChild());

  // A control of the window's own with the default id is no candidate either.
  R7win::activate(&s.single);
  // The text entry inside this window has id 999, yet ESC stays unhandled, so the search does not
  // accept the window's own children.
  s.single.defaultId = 999;
  EXPECT_FALSE(press(s.single, kEscape));
  EXPECT_EQ(&s.single, s.desk.focusedChild());

  // Another default id.
  s.single.defaultId = R7winId::kPhonebook;
  R7win::activate(&s.single);
  EXPECT_TRUE(press(s.single, kEscape));
  EXPECT_EQ(&s.phonebook, s.desk.focusedChild());
}

TEST(WindowBase, TheCallKeysOpenTheirWindowsExceptInThemselves) {
  struct Case {
    int32_t key;
    // A pointer to member is used because each case builds a new Screen, so the table cannot hold
    // the address of a window.
    TestWindow Screen::*target;
  };
  const Case cases[] = {{16, &Screen::phonebook}, {17, &Screen::dial}, {18, &Screen::disconnect}};
  for (const Case& c : cases) {
    // A new Screen for each case keeps the window opened by one key from being in front when the
    // next is tried.
    Screen s;
    TestWindow& target = s.*c.target;
    R7win::activate(&s.paged);
    EXPECT_TRUE(press(s.paged, c.key)) << c.key;
    EXPECT_EQ(&target, s.desk.focusedChild()) << c.key;
    EXPECT_EQ(&target, s.desk.topVisible()) << c.key;
    // In its own window the key stays unhandled.
    EXPECT_FALSE(press(target, c.key)) << c.key;
  }
  // A target that is missing is swallowed.
  Screen s;
  // Only the paged window goes back on the desktop, so the phonebook exists but cannot be found
  // there. The key is still handled and the focus stays where it was.
  s.desk.removeAll(false);
  s.desk.add(&s.paged, false, true);
  R7win::activate(&s.paged);
  EXPECT_TRUE(press(s.paged, 16));
  EXPECT_EQ(&s.paged, s.desk.focusedChild());
  s.desk.add(&s.popup, false, true);
}

TEST(WindowBase, TheHelpKeyShowsTheFocusedControlsTextOrTheFallBack) {
  Screen s;
  R7win::activate(&s.single);
  struct Case {
    int32_t id;
    const char* start;
  };
  const Case cases[] = {
      {36, "Press ESC to exit this help screen."},
      {62, "Sorry, there is no help available for this item."},
      {999, "Sorry, there is no help available for this item."},
  };
  for (const Case& c : cases) {
    // The popup of the previous case is still in front, so it is dismissed and the window
    // activated again before the focus is set to the next control.
    s.popup.dismiss(0);
    R7win::activate(&s.single);
    s.single.focusControl(c.id);
    EXPECT_TRUE(press(s.single, kHelpKey)) << c.id;
    EXPECT_EQ(&s.popup, s.desk.topVisible()) << c.id;
    // rfind with position 0 can match only at the start, so a result of 0 means the help text
    // begins with the expected words, whatever follows them.
    EXPECT_EQ(0u, std::string(s.popup.text().text()).rfind(c.start, 0)) << c.id;
  }
  // Without a popup the key is still taken.
  s.popup.dismiss(0);
  s.model.popup = nullptr;
  R7win::activate(&s.single);
  EXPECT_TRUE(press(s.single, kHelpKey));
  EXPECT_NE(&s.popup, s.desk.topVisible());
}

TEST(WindowBase, PageOperationsRefuseWhatIsNotThere) {
  Screen s;
  R7win::activate(&s.paged);
  // The flag is cleared by hand so that the checks below can tell a real page change, which sets
  // it, from a call that leaves the page alone.
  s.paged.fullRedraw = false;
  EXPECT_TRUE(s.paged.showPage(0));  // the current page: nothing happens
  EXPECT_FALSE(s.paged.fullRedraw);
  EXPECT_FALSE(s.paged.showPage(3));
  EXPECT_FALSE(s.paged.showPage(-1));
  EXPECT_EQ(0, s.paged.currentPage);
  // Showing a page directly focuses its first control, 106 on page 2. Stepping back from there
  // focuses the last control of page 1, which is 105.
  EXPECT_TRUE(s.paged.showPage(2));
  EXPECT_TRUE(s.paged.fullRedraw);
  EXPECT_EQ(106, focused(s.paged)->id);
  EXPECT_FALSE(s.paged.stepPage(true));
  EXPECT_TRUE(s.paged.stepPage(false));
  EXPECT_EQ(105, focused(s.paged)->id);  // backwards: the last control

  // A page without controls is not added, so the count stays at 3.
  R7win::Controls empty;
  s.paged.addPage(empty);
  EXPECT_EQ(3, s.paged.pageCount());

  TestWindow bare(&s.model, 42);
  // Without pages the current page is -1, and both stepping and showing page 0 are refused.
  EXPECT_EQ(-1, bare.currentPage);
  EXPECT_FALSE(bare.stepPage(true));
  EXPECT_FALSE(bare.showPage(0));
  EXPECT_EQ(R7winId::kMainMenu, bare.defaultId);
  EXPECT_EQ(0, bare.focusWrapMode);
  EXPECT_EQ(&WICxltWindow, bare.keyTranslator);
}

TEST(WindowBase, RowsAndCellsLeaveRoomForTheIndicator) {
  Screen s;
  // The indicator covers x 250 to 255 and one column before it stays free, which leaves 249 pixels
  // for a row. Row 3 starts at 3 * 16 = 48.
  EXPECT_EQ(GRCrect(0, 48, 249, 16), s.paged.rowRect(3));
  // Two cells of 124 pixels share those 249, with one column between them: the left one covers 0
  // to 123 and the right one starts at 125.
  EXPECT_EQ(GRCrect(125, 16, 124, 16), s.paged.cellRect(true, 1));
  EXPECT_EQ(GRCrect(0, 16, 124, 16), s.paged.cellRect(false, 1));
  EXPECT_EQ(GRCrect(250, 0, 6, 64), s.paged.scrollbar.rect());
  TestWindow bare(&s.model, 42);
  EXPECT_EQ(GRCrect(0, 0, 0, 0), bare.scrollbar.rect());
  // With no indicator width set only the one free column is lost: 256 - 0 - 1 = 255.
  EXPECT_EQ(GRCrect(0, 32, 255, 16), bare.rowRect(2));
}

TEST(WindowBase, TheIndicatorFollowsTheFocusOrThePage) {
  Screen s;
  R7win::activate(&s.paged);
  ASSERT_TRUE(s.paged.showPage(1));
  ASSERT_TRUE(press(s.paged, kKnobForward));
  EXPECT_EQ(104, focused(s.paged)->id);
  s.paged.updateScrollbar();
  // The position is the focused control's index over all pages, 104 - 100 = 4. The page value is
  // the three controls of a page and the count is all nine.
  EXPECT_EQ(4, s.paged.scrollbar.position);
  EXPECT_EQ(3, s.paged.scrollbar.page);
  EXPECT_EQ(9, s.paged.scrollbar.count);
  EXPECT_TRUE(s.paged.scrollbarChanged);
  // A second call with nothing moved in between finds the same values and clears the changed flag.
  s.paged.updateScrollbar();
  EXPECT_FALSE(s.paged.scrollbarChanged);

  TestWindow empty(&s.model, 43);
  empty.setScrollbarWidth(R7win::kScrollbarWidth);
  empty.updateScrollbar();
  // A window with no controls reports position -1 and count 0, but the page value stays at 1.
  EXPECT_EQ(-1, empty.scrollbar.position);
  EXPECT_EQ(1, empty.scrollbar.page);
  EXPECT_EQ(0, empty.scrollbar.count);

  // Pages of controls that take no focus: the page, 1, the page count.
  TestWindow labels(&s.model, 44);
  labels.setScrollbarWidth(R7win::kScrollbarWidth);
  R7win::Controls page;
  for (int p = 0; p < 2; ++p) {
    auto* label = new WICcLabel();
    labels.add(label, true, true);
    page.add(label);
    labels.addPage(page);
  }
  ASSERT_EQ(nullptr, labels.focusedChild());
  ASSERT_TRUE(labels.showPage(1));
  labels.updateScrollbar();
  EXPECT_EQ(1, labels.scrollbar.position);
  EXPECT_EQ(1, labels.scrollbar.page);
  EXPECT_EQ(2, labels.scrollbar.count);
}

TEST(WindowBase, TheFactoriesBuildTheCommonLook) {
  Screen s;
  const GRCfont font = s.model.font("F9x5p");
  R7win& w = s.single;
  // The factories hand back controls that are not yet on the window, so the test owns them through
  // unique_ptr. They are declared after the Screen and so are freed before it.
  std::unique_ptr<WICcButton2> button(w.newButtonSized("OK", {40, 16}, font));
  EXPECT_STREQ("OK", button->caption().text());
  EXPECT_EQ(GRCpoint(40, 16), button->size());
  EXPECT_EQ(&WICxltButton, button->keyTranslator);
  std::unique_ptr<WICcButton2> empty(w.newButton(font));
  EXPECT_EQ(0, empty->caption().length());

  std::unique_ptr<WICcMultiText1> selector(w.newSelector(font));
  std::unique_ptr<WICcMultiText1svS> signedSel(w.newSelectorS(font));
  std::unique_ptr<WICcMultiText1svU> unsignedSel(w.newSelectorU(font));
  for (WICcMultiText1* list :
       std::initializer_list<WICcMultiText1*>{selector.get(), signedSel.get(), unsignedSel.get()}) {
    EXPECT_EQ(&WICxltSelector, list->keyTranslator);
    // Text is 15 on a frame of shade 3 while idle or focused, and turns to 0 on shade 12 while
    // editing. Idle and focused therefore look the same in these values.
    EXPECT_EQ(15u, list->textColour(WICcMultilineBase::kIdle));
    EXPECT_EQ(15u, list->textColour(WICcMultilineBase::kFocused));
    EXPECT_EQ(0u, list->textColour(WICcMultilineBase::kEditing));
    EXPECT_EQ(3, list->frameShade(WICcMultilineBase::kIdle));
    EXPECT_EQ(3, list->frameShade(WICcMultilineBase::kFocused));
    EXPECT_EQ(12, list->frameShade(WICcMultilineBase::kEditing));
    EXPECT_EQ(R7win::kTransparent, list->highlightColour());
    EXPECT_EQ(font.data(), list->font().data());
    // The palette maps each of the 16 grey levels to itself.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint32_t>(i), list->palette().get(i));
  }
  std::unique_ptr<WICcTextbox2sv> entry(w.newTextEntry(font));
  EXPECT_EQ(&WICxltTextEntry, entry->keyTranslator);
  EXPECT_TRUE(entry->editable());
  EXPECT_EQ(1000, entry->tapTimeoutMs());
  EXPECT_FALSE(entry->tapTable().isEmpty());
  EXPECT_EQ(QNTsvarBase::kTypeString, entry->type());
  std::unique_ptr<WICcIPnumber2sv> ip(w.newIPentry(font));
  EXPECT_EQ(&WICxltIPentry, ip->keyTranslator);
  EXPECT_EQ(QNTsvarBase::kTypeUnsigned, ip->type());

  // The button factory's handler is the window: a press reaches its onButton.
  R7win::activate(&s.single);
  // Key 14 is the knob's press. The focus is on the button with id 36, and TestWindow counts only
  // event 0, so one press must give exactly one count.
  EXPECT_TRUE(press(s.single, 14));
  EXPECT_EQ(1, s.single.presses);

  // The selector and its look, as a picture of each state.
  selector->setItems(":Left:Middle:Right", nullptr);
  selector->x = 0;
  selector->y = 0;
  selector->setSize({124, 16});
  s.display.clear(0);
  // These controls are drawn directly, not through a window. The offsets keep them apart: the left
  // column ends at x 123 and the right one starts at 130, and the second row starts at y 20, below
  // the 16-pixel first row.
  selector->draw(s.display, {0, 0});
  button->draw(s.display, {130, 0});
  entry->setSize({124, 16});
  entry->setText("entry");
  entry->draw(s.display, {0, 20});
  ip->setSize({124, 16});
  ip->draw(s.display, {130, 20});
  EXPECT_TRUE(qntest::keptAsPng(s.display, "ui-window-factories"));
}

}  // namespace
