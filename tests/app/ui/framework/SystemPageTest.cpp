// The system page: its rows bound to their variables, the 43 time-zone values and the
// wrap past the last one, the contrast slider before any value, the masked password, the
// status-page choice, and a picture of each page.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "UiFixture.h"
#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7setupSystem.h"
#include "app/ui/framework/R7sysifc.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"
#include "widgets/WICcCombined1.h"
#include "widgets/WICcMultiText1sv.h"
#include "widgets/WICcSlider1sv.h"
#include "widgets/WICcTextbox2sv.h"

namespace {

// Offers the key in a first pass with false and, only if nobody took it, in a second pass with
// true. A key taken in the first pass must not be given twice, or it would act twice.
bool press(WICctrlBase& target, int32_t code) {
  WICkeyMsg message(code);
  target.onKey(message, false);
  if (!message.handled) target.onKey(message, true);
  return message.handled;
}

// Members are built in the order of their declaration: the unit root and the timer host before the
// model, the display before the desktop, and the model before the page that takes its address.
struct SystemScreen {
  SystemScreen() : model(nullptr, false, nullptr), desk(display, 0), page(&model) {
    page.setSize({256, 64});
    desk.add(&page, false, true);
  }
  // The page is declared after the desktop and destroyed before it, so the desktop has to let go
  // of it here.
  ~SystemScreen() { desk.removeAll(false); }
  // Applies one variable as the core sends it.
  void receive(int32_t id, char type, int32_t value) {
    // One item as a variable list holds it: id, type letter, value. The value is written as a
    // signed number, so negative time zones such as -570 pass through.
    QNTudpcommMsg message(0, 64);
    message.putU32(static_cast<uint32_t>(id)).putU32(static_cast<uint8_t>(type));
    message.putI32(value);
    EXPECT_GE(model.decodeVariables(message), 0);
  }
  void receiveText(int32_t id, const char* text) {
    QNTudpcommMsg message(0, 64);
    message.putU32(static_cast<uint32_t>(id)).putU32('s').putString(text);
    EXPECT_GE(model.decodeVariables(message), 0);
  }
  // Gives null if the child is not a combined row, which the binding test checks before it uses
  // the result. The index runs over all pages: row 7 is the last one on the second page.
  WICcCombined1* row(int index) { return dynamic_cast<WICcCombined1*>(page.child(index).control); }

  qntest::UnitRoot root;
  uitest::ManualTimerHost host;
  R7sysifc model;
  GRCdisplay display{GRCpoint{256, 64}};
  WICdesktopSimple desk;
  R7setupSystem page;
};

TEST(SystemPage, RowsAreBoundToTheirVariablesOnThreePages) {
  SystemScreen s;
  EXPECT_EQ(14, s.page.id);
  EXPECT_EQ(3, s.page.defaultId);
  ASSERT_EQ(3, s.page.pageCount());
  EXPECT_EQ(4, s.page.page(0)->controls.count());
  EXPECT_EQ(4, s.page.page(1)->controls.count());
  EXPECT_EQ(1, s.page.page(2)->controls.count());
  struct Row {
    const char* label;
    int32_t variable;
  };
  const Row rows[] = {
      {"Autoanswer", QNNsysvar::AUTOANSWER},          {"Display contrast", QNNsysvar::kContrast},
      {"Frontpanel Speaker", QNNsysvar::kSounds},     {"Redial Mode", QNNsysvar::AUTOREDIAL},
      {"Display dim timeout", QNNsysvar::SCREENTIMO}, {"Remote ctrl password", QNNsysvar::PASSWD},
      {"NTP Server IP/Name", QNNsysvar::NTPSERVER},   {"Timezone, UTC offset", QNNsysvar::TIMEZONE},
      {"Default Status Page", QNNsysvar::DEFSTATUS},
  };
  ASSERT_EQ(9, s.page.childCount());
  for (int i = 0; i < 9; ++i) {
    WICcCombined1* r = s.row(i);
    ASSERT_NE(nullptr, r) << i;
    EXPECT_STREQ(rows[i].label, r->labelText().text());
    EXPECT_EQ(128, r->labelWidth());
    // Each page starts again at the top. Rows 0 to 7 fill two pages of four, so row 6 sits at
    // position 2, and row 8 is alone at position 0 of the third page.
    EXPECT_EQ(s.page.rowRect(i < 8 ? i % 4 : 0), r->rect()) << rows[i].label;
    // The control inside a row is at the same time the variable. It must be the very object the
    // model finds under the id, or a value from the core would not reach the row.
    auto* variable = dynamic_cast<QNTsvarBase*>(r->inner());
    ASSERT_NE(nullptr, variable) << rows[i].label;
    EXPECT_EQ(variable, s.model.variables.findById(rows[i].variable)) << rows[i].label;
    EXPECT_EQ(0, r->inner()->id) << rows[i].label;  // no help id: the fall-back text
  }
  // The page's named members are shortcuts to the same inner controls, not further copies.
  EXPECT_EQ(s.page.speaker, s.row(2)->inner());
  EXPECT_EQ(s.page.redialMode, s.row(3)->inner());
  EXPECT_EQ(s.page.dimTimeout, s.row(4)->inner());
  EXPECT_EQ(s.page.timeZone, s.row(7)->inner());
  EXPECT_EQ(s.page.defaultStatusPage, s.row(8)->inner());
  EXPECT_EQ(static_cast<WICctrlBase*>(s.page.contrast), s.row(1)->inner());

  // Values from the core select their lines without being queued back.
  s.receive(QNNsysvar::kSounds, 'u', 2);
  s.receive(QNNsysvar::AUTOREDIAL, 'u', 3);
  s.receive(QNNsysvar::SCREENTIMO, 'u', 4);
  s.receive(QNNsysvar::DEFSTATUS, 'u', 8);
  EXPECT_EQ("Clicks + Sounds",
            std::string(s.page.speaker->itemText(s.page.speaker->selection()).text()));
  EXPECT_EQ("Forever",
            std::string(s.page.redialMode->itemText(s.page.redialMode->selection()).text()));
  EXPECT_EQ("1 hour",
            std::string(s.page.dimTimeout->itemText(s.page.dimTimeout->selection()).text()));
  EXPECT_EQ("Version Info",
            std::string(
                s.page.defaultStatusPage->itemText(s.page.defaultStatusPage->selection()).text()));
  EXPECT_EQ(0, s.model.variables.changedCount());
}

TEST(SystemPage, TheFortyThreeTimeZonesCarryTheirMinutesAndWrap) {
  SystemScreen s;
  WICcMultiText1svS& zone = *s.page.timeZone;
  ASSERT_EQ(R7setupSystem::kTimeZoneCount, zone.itemCount());
  EXPECT_TRUE(zone.wrap());
  for (int i = 0; i < zone.itemCount(); ++i) {
    const std::string text = zone.itemText(i).text();
    ASSERT_EQ(5u, text.size());
    // The sign is left out here and applied in the comparison: "+0545" gives 5 * 60 + 45 = 345,
    // and "-0930" gives 570, which must be stored as -570.
    const int32_t minutes = std::stoi(text.substr(1, 2)) * 60 + std::stoi(text.substr(3, 2));
    EXPECT_EQ(text[0] == '-' ? -minutes : minutes, zone.item(i)->value) << text;
  }
  struct Case {
    int32_t minutes;
    const char* item;
  };
  // The last case has to stay -60: it leaves the selection on the final item, where the wrap below
  // begins.
  for (const Case& c : {Case{345, "+0545"}, Case{-570, "-0930"}, Case{-150, "-0230"},
                        Case{840, "+1400"}, Case{0, "+0000"}, Case{-60, "-0100"}}) {
    s.receive(QNNsysvar::TIMEZONE, 'l', c.minutes);
    EXPECT_STREQ(c.item, zone.itemText(zone.selection()).text());
    EXPECT_EQ(c.minutes, zone.get());
  }

  // From "-0100", the last item, one step forward lands on "+0000" and is queued.
  ASSERT_TRUE(s.page.showPage(1));
  R7win::activate(&s.page);
  // Focus is requested through the row's notification, after its page is shown and the window is
  // active. Keys sent to the page then reach this row.
  s.row(7)->notify(kWicTakeFocus, s.row(7));
  ASSERT_EQ(s.row(7), s.page.focusedChild());
  EXPECT_TRUE(press(s.page, 14));  // open
  EXPECT_TRUE(press(s.page, 13));  // step
  EXPECT_TRUE(press(s.page, 14));  // commit
  EXPECT_STREQ("+0000", zone.itemText(zone.selection()).text());
  EXPECT_EQ(0, zone.get());
  // Exactly one change is queued, the one made by the keys. The six values received above did not
  // count as changes.
  EXPECT_EQ(1, s.model.variables.changedCount());
  EXPECT_EQ(QNNsysvar::TIMEZONE, s.model.variables.changedAt(0)->id());
}

TEST(SystemPage, TheContrastSliderShowsFullContrastUntilAValueArrives) {
  SystemScreen s;
  // The slider has 20 positions, 0 to 19, and stands on the last one while the variable has no
  // value. That position is only shown: nothing is queued as a change.
  EXPECT_EQ(19, s.page.contrast->selection());
  EXPECT_EQ(20, s.page.contrast->count());
  EXPECT_EQ(0, s.model.variables.changedCount());
  s.receive(QNNsysvar::kContrast, 'l', 7);
  EXPECT_EQ(7, s.page.contrast->selection());
  EXPECT_EQ(7, s.page.contrast->get());
}

TEST(SystemPage, ThePasswordIsShownAsStarsAndReplacedByWhatIsTyped) {
  SystemScreen s;
  s.receiveText(QNNsysvar::PASSWD, "secret");
  auto* entry = dynamic_cast<WICcTextbox2sv*>(s.row(5)->inner());
  ASSERT_NE(nullptr, entry);
  EXPECT_TRUE(entry->masked());
  EXPECT_STREQ("secret", entry->get().text());
  // One star for each character of "secret". get() still returns the plain text, so only what is
  // drawn is masked.
  EXPECT_STREQ("******", entry->shownText(nullptr).text());
  // While editing too, no character of the stored text shows.
  entry->startEditing();
  // "secrt" is the set of different letters in "secret"; find_first_of would report any single one
  // of them in the text.
  EXPECT_EQ(std::string::npos,
            std::string(entry->shownText(nullptr).text()).find_first_of("secrt"));
  auto* ntp = dynamic_cast<WICcTextbox2sv*>(s.row(6)->inner());
  ASSERT_NE(nullptr, ntp);
  // The server name on the next row uses the same kind of text box but stays readable, so masking
  // is set for each box separately.
  EXPECT_FALSE(ntp->masked());
}

TEST(SystemPage, EachPageAsAPicture) {
  SystemScreen s;
  // These values give rows on the first two pages something to draw; the third page's row has
  // received none.
  s.receive(QNNsysvar::AUTOANSWER, 'u', 1);
  s.receive(QNNsysvar::kContrast, 'l', 12);
  s.receive(QNNsysvar::TIMEZONE, 'l', 345);
  s.receiveText(QNNsysvar::PASSWD, "secret");
  s.receiveText(QNNsysvar::NTPSERVER, "pool.ntp.org");
  R7win::activate(&s.page);
  for (int p = 0; p < 3; ++p) {
    ASSERT_TRUE(s.page.showPage(p));
    // The display is used for all three pages, so each picture starts from an empty one.
    s.display.clear(0);
    s.desk.draw(s.display, {0, 0});
    EXPECT_TRUE(qntest::keptAsPng(s.display, "ui-system-page" + std::to_string(p + 1)));
  }
}

TEST(SystemPage, ThePageHasNoButtonsAndEscapeLeadsToTheSetupMenu) {
  SystemScreen s;
  // The id 3 is the page's defaultId, which is where ESC leads. With another id here the page
  // would not find this window.
  uitest::TestWindow setupMenu(&s.model, 3);
  // Added without being activated, so that the focus can only get to it through the ESC key below.
  s.desk.add(&setupMenu, false, false);
  R7win::activate(&s.page);
  EXPECT_TRUE(press(s.page, 15));
  EXPECT_EQ(&setupMenu, s.desk.focusedChild());
  s.page.onButton(nullptr, 0);  // nothing to release
}

}  // namespace
