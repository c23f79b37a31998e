// The call windows of the front panel in this process, on a simulated board with a
// widget-timer host the test moves by hand: the phonebook grid (cells, texts, order,
// marks, cursor, dialling), the incoming-call and disconnect questions, the screen saver
// with a fixed random sequence and the volume overlay. The model's link goes to a
// stand-in core that keeps what the windows send.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "app/common/Buddy.h"
#include "app/common/BuddyProtocol.h"
#include "app/common/IPClogger.h"
#include "app/ui/desktop/DesktopFixture.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/menus/R7menulist.h"
#include "app/ui/process/UIfrontpanel.h"
#include "graphics/GRCdisplay.h"
#include "support/DisplayPicture.h"
#include "support/UnitRoot.h"
#include "widgets/WICcButton.h"
#include "widgets/WICcMeter.h"

namespace {

// Key codes as the panel sends them. The phonebook and disconnect keys do two things: the first
// press brings up their window, and a second one there dials or hangs up.
constexpr int kKnobPress = 14;
constexpr int kEsc = 15;
constexpr int kKnobBack = 12;
constexpr int kKnobForward = 13;
constexpr int kPhonebookKey = 16;
constexpr int kDisconnectKey = 18;

// A golden picture under tests/app/ui/desktop/golden/; with QN_UPDATE_GOLDEN set, a
// changed picture is written back for a person to review.
::testing::AssertionResult matchesGolden(const GRCdisplay& display, const std::string& name) {
  const std::string golden = std::string(QN_SOURCE_DIR) + "/tests/app/ui/desktop/golden/" + name;
  // The picture is written under the golden's name up to its first dot, so "incoming-call.png" is
  // kept as "ui-call-incoming-call".
  const std::string kept =
      qntest::writeDisplayPng(display, "ui-call-" + name.substr(0, name.find('.')));
  if (kept.empty()) return ::testing::AssertionFailure() << "not written: " << name;
  // A file that is missing reads as an empty text, so a new picture without a golden simply counts
  // as different.
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  const std::string actual = read(kept);
  // The two files are compared byte by byte, so a change in how the PNG is written differs just as
  // a changed pixel does.
  if (read(golden) == actual) return ::testing::AssertionSuccess();
  // Writing the golden still ends in a failure. The run that updates pictures is red, and only the
  // next one can pass.
  if (std::getenv("QN_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << actual;
  return ::testing::AssertionFailure() << kept << " differs from " << golden;
}

class UiCallWindows : public uitest::DesktopFixture {
 protected:
  // Whatever the fixture's own set-up sent is thrown away, so each test starts with nothing
  // collected.
  void SetUp() override {
    DesktopFixture::SetUp();
    (void)sent();
  }

  // Sends the press alone; no release follows, so the windows tested here have to act on the
  // press.
  void key(int code) { d_->onPanelKey(code); }
  WICctrlBase* top() const { return d_->topWindow(); }

  // The messages the windows sent to the core so far: code and body, header dropped.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const std::string& d : core_.drain()) out.push_back(d.substr(QNTudpcommHeader::kSize));
    return out;
  }
  static std::string u32(uint32_t v) {
    std::string bytes(4, '\0');
    // Lowest byte first: 39 becomes the byte 39 followed by three zeros. The text has a fixed
    // length of four, so the zero bytes in it are kept.
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return bytes;
  }
  static std::string callMessage(uint32_t command, const std::string& uri = {}) {
    // All call commands share code 39 and differ in the second word: the tests use 0 to dial, 1 to
    // accept, 2 to reject and 3 to hang up.
    std::string m = u32(39) + u32(command);
    // Dialling carries the address with a closing zero byte, and keeps that byte even if the
    // address is empty. The other commands end after the two words.
    if (!uri.empty() || command == 0) m += uri + std::string(1, '\0');
    return m;
  }

  // Adds a buddy to the phonebook; its id.
  int32_t addBuddy(uint32_t protocol, const char* name, const char* nickname,
                   const char* group = "") {
    Buddy b;
    EXPECT_EQ(b.set(name, group, protocol), 0) << name;
    b.nickname = nickname;
    EXPECT_EQ(model_->buddies.add(b), 0) << name;
    // The phonebook appends, so the new buddy is the last entry; its id is read back from there.
    return model_->buddies.at(-1 + model_->buddies.count())->id;
  }
  void setOnline(const char* name, const char* group, bool online) {
    // A peer is found by its name and group together, not by the nickname the grid shows.
    ASSERT_EQ(model_->buddies.setPeerStatus(name, group, online), 0) << name;
  }
  std::vector<std::string> gridTexts() const {
    // Read from the grid's own records, so the texts come in the order shown and reflect the
    // phonebook only as of the last rebuild.
    std::vector<std::string> texts;
    for (int i = 0; i < d_->phonebook->grid->records.count(); ++i)
      texts.emplace_back(d_->phonebook->grid->records.at(i)->text.text());
    return texts;
  }
  std::string cursorText() const { return d_->phonebook->grid->cursorText().text(); }
  GRCdisplay& drawn(WICctrlBase* window) {
    // The panel is blacked first, so nothing of an earlier window is left. The same display is
    // reused, so the reference returned shows only the last window drawn.
    display_.fillArea(0, 0, 256, 64, 0, nullptr, {});
    window->draw(display_, window->position());
    return display_;
  }
  // The smallest rectangle holding every pixel of that value in the area.
  GRCrect boundsOf(uint32_t value, const GRCrect& area) const {
    // The start values lie outside the panel, so the first hit replaces them all. If x1 is still
    // -1 at the end, nothing matched and the result is an empty rectangle.
    int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
      for (int x = area.x; x < area.x + area.w; ++x) {
        if (display_.pixels()[y * 256 + x] != value) continue;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
    // The last column and row belong to the rectangle, hence the + 1: hits from 4 to 16 give a
    // width of 13.
    return x1 < 0 ? GRCrect() : GRCrect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  }

  GRCdisplay display_{GRCpoint{256, 64}};
};

// Phonebook grid

TEST_F(UiCallWindows, CellsLieInTwoColumnsOfFourRows) {
  BuddyGrid* grid = d_->phonebook->grid;
  EXPECT_EQ(grid->cellWidth(), 120);
  EXPECT_EQ(grid->cellHeight(), 13);
  EXPECT_EQ(grid->rect(), GRCrect(0, 0, 250, 64));
  EXPECT_EQ(d_->phonebook->indicator->rect(), GRCrect(250, 0, 6, 64));
  EXPECT_EQ(grid->id, 81);
  for (int i = 0; i < 8; ++i)
    addBuddy(BuddyProtocol::kRVCPD, ("10.0.0." + std::to_string(i + 1)).c_str(),
             ("peer " + std::to_string(i)).c_str());
  // Adding a buddy does not touch the grid; it takes the phonebook over when the desktop is told
  // that the list changed.
  d_->onBuddyList();
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    grid->setSelection(n);
    drawn(d_->phonebook);
    // The cursor's highlight starts 13 into the cell and ends one past it.
    const GRCrect cell(4 + 121 * (n / 4), 4 + 14 * (n % 4), 120, 13);
    // Value 10 is the highlight. The cells fill the left column first, so n = 5 is the second cell
    // of the right one, at x = 125 and y = 18. Its highlight starts at 138 and is 108 wide, so it
    // ends at 246, one past the cell's edge at 245. The first 13 pixels stay free for the online
    // mark.
    EXPECT_EQ(boundsOf(10, {0, 0, 250, 64}), GRCrect(cell.x + 13, cell.y, 108, 13));
  }
}

TEST_F(UiCallWindows, CellTextsByProtocol) {
  struct Case {
    uint32_t protocol;
    const char* name;
    const char* group;
    const char* shown;
  };
  // Only the sip and rtp buddies carry their protocol in front of the nickname; the two rvcp kinds
  // show the nickname alone.
  const Case cases[] = {
      {BuddyProtocol::kRVCP, "studio-b", "public", "Studio"},
      {BuddyProtocol::kRVCPD, "10.0.0.2", "", "Studio"},
      {BuddyProtocol::kSIP, "b@sip.example", "", "sip: Studio"},
      {BuddyProtocol::kRTP, "10.0.0.3", "", "rtp: Studio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Buddy b;
    ASSERT_EQ(b.set(c.name, c.group, c.protocol), 0);
    b.nickname = "Studio";
    EXPECT_STREQ(BuddyGrid::cellText(b).text(), c.shown);
  }
  // A buddy that was never given a protocol has no text at all, although it has a nickname.
  Buddy none;
  none.nickname = "Studio";
  EXPECT_STREQ(BuddyGrid::cellText(none).text(), "");
}

TEST_F(UiCallWindows, OnlineFirstThenOfflineThenUnknownEachWithoutCase) {
  struct Case {
    const char* name;
    std::vector<std::pair<int16_t, const char*>> records;
    std::vector<const char*> order;
  };
  // Status 2 is online, 1 offline and 0 unknown, and the higher comes first. Within one status the
  // whole cell text is compared, so a prefix counts: "sip: x" is sorted under s.
  const Case cases[] = {
      {"by status", {{0, "a"}, {1, "b"}, {2, "c"}}, {"c", "b", "a"}},
      {"case-insensitive",
       {{1, "beta"}, {1, "Alpha"}, {1, "gamma"}, {1, "Delta"}},
       {"Alpha", "beta", "Delta", "gamma"}},
      {"prefixes sort with the names",
       {{0, "sip: x"}, {0, "rtp: y"}, {0, "studio"}, {0, "Radio"}},
       {"Radio", "rtp: y", "sip: x", "studio"}},
      {"status before text", {{1, "A"}, {2, "z"}, {0, "B"}, {2, "m"}}, {"m", "z", "A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuddyGrid grid;
    for (const auto& [status, text] : c.records) {
      BuddyGrid::Rec r;
      r.status = status;
      r.text = text;
      grid.records.add(r);
    }
    // In the last case the two online records come first as m and z, then the offline A, then the
    // unknown B, although A and B come before m in the alphabet.
    grid.sortRecords();
    // The counts must agree before the loop, which reads the records by the index of the expected
    // order.
    ASSERT_EQ(grid.records.count(), static_cast<int>(c.order.size()));
    for (size_t i = 0; i < c.order.size(); ++i)
      EXPECT_STREQ(grid.records.at(static_cast<int>(i))->text.text(), c.order[i]) << i;
  }
}

TEST_F(UiCallWindows, MarksHighlightAndCutNicknameAsDrawn) {
  addBuddy(BuddyProtocol::kRVCP, "studio-a", "Online studio", "public");
  addBuddy(BuddyProtocol::kRVCP, "studio-b", "Offline studio", "public");
  addBuddy(BuddyProtocol::kRVCPD, "10.0.0.9", "Unknown studio");
  addBuddy(BuddyProtocol::kSIP, "far@sip.example", "A nickname far too long for its cell");
  setOnline("studio-a", "public", true);
  setOnline("studio-b", "public", false);
  // The rebuild comes after the states were set, so all the marks are already right at the first
  // drawing. The two buddies without a known state are sorted by text, the sip one first.
  d_->onBuddyList();
  EXPECT_EQ(gridTexts(), (std::vector<std::string>{"Online studio", "Offline studio",
                                                   "sip: A nickname far too long for its cell",
                                                   "Unknown studio"}));
  GRCdisplay& display = drawn(d_->phonebook);
  EXPECT_TRUE(matchesGolden(display, "phonebook-marks.png"));
  // Online: a ring with a dot; offline: a ring; unknown: nothing left of the text.
  const GRCrect marks[3] = {{4, 4, 13, 13}, {4, 18, 13, 13}, {4, 46, 13, 13}};
  // Asks for one white pixel relative to the mark's corner: (6, 1) is on top of the ring and (6,
  // 6) is the dot in its middle.
  auto lit = [&](const GRCrect& r, int x, int y) {
    return display.pixels()[(r.y + y) * 256 + r.x + x] == 15;
  };
  EXPECT_TRUE(lit(marks[0], 6, 1));
  EXPECT_TRUE(lit(marks[0], 6, 6));
  EXPECT_TRUE(lit(marks[1], 6, 1));
  EXPECT_FALSE(lit(marks[1], 6, 6));
  EXPECT_EQ(boundsOf(15, marks[2]), GRCrect());
  // The long nickname is cut inside its cell (the third, on row 2).
  const GRCrect third(4 + 18, 4 + 28, 120 - 18, 13);
  // The area searched is 125 wide and so reaches past the cell, which ends at x = 124. Text
  // running over the edge would be seen and make the check below fail.
  const GRCrect text = boundsOf(15, {4, third.y, 125, 13});
  EXPECT_GT(text.w, 60);
  EXPECT_LE(text.x + text.w, 4 + 120);
  // Fitting shortens the text it is given, so a copy is used. The width of 102 is what the cell
  // leaves beside the mark: 120 - 18.
  QNTastr cut("sip: A nickname far too long for its cell");
  const GRCfont font = model_->font("F9x5p");
  (void)font.fitText(cut, 1, 102, "...");
  EXPECT_NE(std::string(cut.text()).find("..."), std::string::npos);
}

TEST_F(UiCallWindows, CursorFollowsItsTextOnARebuild) {
  addBuddy(BuddyProtocol::kRVCPD, "10.0.0.1", "Charlie");
  addBuddy(BuddyProtocol::kRVCPD, "10.0.0.2", "Bravo");
  d_->onBuddyList();
  // Sorted, the grid holds Bravo and then Charlie, so record 1 is Charlie.
  d_->phonebook->grid->setSelection(1);
  ASSERT_EQ(cursorText(), "Charlie");
  addBuddy(BuddyProtocol::kRVCPD, "10.0.0.3", "Alpha");
  d_->onBuddyList();
  EXPECT_EQ(gridTexts(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  // Alpha pushes Charlie from record 1 to record 2. The cursor is kept by its text and not by its
  // index, so a knob press still dials the same buddy.
  EXPECT_EQ(cursorText(), "Charlie");
  // A text that is gone leaves the cursor on the first record.
  model_->buddies.clear();
  addBuddy(BuddyProtocol::kRVCPD, "10.0.0.4", "Delta");
  addBuddy(BuddyProtocol::kRVCPD, "10.0.0.5", "Echo");
  d_->onBuddyList();
  EXPECT_EQ(cursorText(), "Delta");
}

TEST_F(UiCallWindows, FirstStatusChangeLeavesTheCursorThenItFollows) {
  addBuddy(BuddyProtocol::kRVCP, "a", "Alpha", "public");
  addBuddy(BuddyProtocol::kRVCP, "b", "Bravo", "public");
  addBuddy(BuddyProtocol::kRVCP, "c", "Charlie", "public");
  d_->onBuddyList();
  d_->phonebook->grid->setSelection(0);
  ASSERT_EQ(cursorText(), "Alpha");
  // No change: nothing at all, the flag stays.
  d_->onBuddyStatus();
  // A status message that changes nothing must not use up the first refresh, which treats the
  // cursor differently from the later ones.
  EXPECT_TRUE(d_->phonebook->firstRefresh);
  setOnline("c", "public", true);
  d_->onBuddyStatus();
  EXPECT_EQ(gridTexts(), (std::vector<std::string>{"Charlie", "Alpha", "Bravo"}));
  EXPECT_FALSE(d_->phonebook->firstRefresh);
  // Charlie came online and moved to the top. On this first refresh the cursor keeps its place and
  // not its text, so it goes from Alpha to Charlie and stays on the first record.
  EXPECT_EQ(d_->phonebook->grid->selection(), 0);
  EXPECT_EQ(cursorText(), "Charlie");
  d_->phonebook->grid->setSelection(2);
  ASSERT_EQ(cursorText(), "Bravo");
  setOnline("b", "public", true);
  // From the second change on the cursor follows its text: Bravo moves from record 2 to record 0
  // and takes the cursor along.
  d_->onBuddyStatus();
  EXPECT_EQ(gridTexts(), (std::vector<std::string>{"Bravo", "Charlie", "Alpha"}));
  EXPECT_EQ(cursorText(), "Bravo");
}

TEST_F(UiCallWindows, OnlyRvcpRecordsTakeStatusOutsideARebuild) {
  addBuddy(BuddyProtocol::kRVCP, "a", "Alpha", "public");
  addBuddy(BuddyProtocol::kRVCPD, "10.0.0.2", "Bravo");
  d_->onBuddyList();
  setOnline("a", "public", true);
  setOnline("10.0.0.2", "", true);
  d_->onBuddyStatus();
  const QNTvector<BuddyGrid::Rec>& records = d_->phonebook->grid->records;
  EXPECT_EQ(records.at(0)->text, QNTastrc("Alpha"));
  EXPECT_EQ(records.at(0)->status, 2);
  // The phonebook already knows this buddy is online, but a status update passes only rvcp records
  // on. An rvcpd record keeps its old state until the list is rebuilt.
  EXPECT_EQ(records.at(1)->status, 0);
  d_->onBuddyList();
  EXPECT_EQ(gridTexts(), (std::vector<std::string>{"Alpha", "Bravo"}));
  EXPECT_EQ(records.count(), 2);
  EXPECT_EQ(d_->phonebook->grid->records.at(1)->status, 2);
}

TEST_F(UiCallWindows, ServerLightOffShowsEveryOnlineBuddyOffline) {
  addBuddy(BuddyProtocol::kRVCP, "a", "Alpha", "public");
  addBuddy(BuddyProtocol::kRVCP, "b", "Bravo", "public");
  d_->onBuddyList();
  setOnline("a", "public", true);
  setOnline("b", "public", true);
  d_->onBuddyStatus();
  // The light goes on first, so that switching it off is a change.
  d_->setServerLight(true, "test");
  d_->setServerLight(false, "test");
  // Both had status 2 before the light went off, and 1 means offline.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(d_->phonebook->grid->records.at(i)->status, 1) << i;
  drawn(d_->phonebook);
  // Rings, no dots.
  for (int row = 0; row < 2; ++row)
    EXPECT_EQ(display_.pixels()[(4 + 14 * row + 6) * 256 + 4 + 6], 0u) << row;
}

TEST_F(UiCallWindows, KnobPressAndPhonebookKeyDialTheBuddyUnderTheCursor) {
  addBuddy(BuddyProtocol::kRVCPD, "10.0.0.1", "Alpha");
  addBuddy(BuddyProtocol::kRVCP, "studio-b", "Bravo", "public");
  d_->onBuddyList();
  (void)sent();
  // On this first press the key only brings the phonebook up; nothing may be dialled yet.
  key(kPhonebookKey);
  ASSERT_EQ(top(), d_->phonebook);
  EXPECT_TRUE(sent().empty());
  // Forward, back and forward again end one record further, on Bravo, after passing over both
  // buddies.
  key(kKnobForward);
  key(kKnobBack);
  key(kKnobForward);
  EXPECT_EQ(cursorText(), "Bravo");
  EXPECT_TRUE(sent().empty()) << "a turn dials nothing";
  key(kKnobPress);
  EXPECT_EQ(top(), d_->status);
  // An rvcp buddy is dialled by name and group joined with an @ sign; an rvcpd buddy, further
  // down, by its name alone.
  EXPECT_EQ(sent(), std::vector<std::string>{callMessage(0, "rvcp:studio-b@public")});
  EXPECT_FALSE(d_->phonebook->firstRefresh);
  key(kPhonebookKey);
  ASSERT_EQ(top(), d_->phonebook);
  EXPECT_TRUE(sent().empty());
  // The cursor was still on Bravo from the last visit, so one step back reaches Alpha.
  key(kKnobBack);
  key(kPhonebookKey);
  EXPECT_EQ(top(), d_->status);
  EXPECT_EQ(sent(), std::vector<std::string>{callMessage(0, "rvcpd:10.0.0.1")});
}

TEST_F(UiCallWindows, NothingToDialInAnEmptyOrStaleGrid) {
  key(kPhonebookKey);
  // With no record under the cursor neither way of dialling may send or leave the window.
  key(kKnobPress);
  key(kPhonebookKey);
  EXPECT_EQ(top(), d_->phonebook);
  addBuddy(BuddyProtocol::kRVCPD, "10.0.0.1", "Alpha");
  d_->onBuddyList();
  // The grid still shows the record, but the buddy behind it is gone. Dialling has to look the
  // buddy up again and do nothing when it is not found.
  model_->buddies.clear();  // gone before the next rebuild
  key(kKnobPress);
  EXPECT_EQ(top(), d_->phonebook);
  // The grid holds a single record, so 5 lies beyond the end and -1 before the start.
  d_->phonebook->dial(5);
  d_->phonebook->dial(-1);
  EXPECT_TRUE(sent().empty());
}

// Incoming call and disconnect

TEST_F(UiCallWindows, QuestionsAndTheirButtons) {
  // The two windows have different types, so both are cast to the question they share to fit one
  // list.
  for (R7question* w :
       {static_cast<R7question*>(d_->accept), static_cast<R7question*>(d_->disconnect)}) {
    EXPECT_EQ(w->first->rect().size(), GRCpoint(100, 15));
    EXPECT_EQ(w->second->rect().size(), GRCpoint(100, 15));
    EXPECT_EQ(w->focusedChild(), w->first);
  }
  // The first button is not the left one in both windows. It is Accept on the right for a call and
  // Cancel on the left for the disconnect, so a plain knob press takes the call but keeps a
  // running one.
  EXPECT_EQ(d_->accept->rejectButton()->position(), GRCpoint(18, 44));
  EXPECT_EQ(d_->accept->acceptButton()->position(), GRCpoint(136, 44));
  EXPECT_EQ(d_->disconnect->cancelButton()->position(), GRCpoint(18, 44));
  EXPECT_EQ(d_->disconnect->yesButton()->position(), GRCpoint(136, 44));
  EXPECT_STREQ(d_->accept->acceptButton()->caption().text(), "Accept");
  EXPECT_STREQ(d_->disconnect->yesButton()->caption().text(), "YES");

  d_->incomingCall("rvcpd:10.99.0.1:9150");
  EXPECT_EQ(top(), d_->accept);
  EXPECT_STREQ(d_->accept->question().text(), "Accept call from:\nrvcpd:10.99.0.1:9150");
  EXPECT_TRUE(matchesGolden(drawn(d_->accept), "incoming-call.png"));
  // An incoming call that is not yet answered does not count as a connection here.
  EXPECT_STREQ(d_->disconnect->question().text(), "Currently not connected!");
  // State 11 is the connected one. The question changes as soon as the state and the peer's name
  // are set, without the window being opened.
  model_->callState = 11;
  model_->setPeerName("studio-b");
  EXPECT_STREQ(d_->disconnect->question().text(), "Do you want to disconnect from:\nstudio-b");
}

TEST_F(UiCallWindows, AcceptRejectAndEscape) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::vector<std::string> messages;
  };
  // Escape closes the question without any message to the core, unlike a rejection.
  const Case cases[] = {
      {"accept", {kKnobPress}, {callMessage(1)}},
      {"reject", {kKnobForward, kKnobPress}, {callMessage(2)}},
      {"escape", {kEsc}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The menu is put on top first, since it is the window every answer has to come back to.
    R7win::activate(d_->menu);
    d_->incomingCall("rvcp:studio-a@public");
    // The focus starts on Accept for every call until a knob turn moves it.
    d_->accept->first->notify(kWicTakeFocus, d_->accept->first);
    ASSERT_EQ(top(), d_->accept);
    for (int k : c.keys) key(k);
    EXPECT_EQ(sent(), c.messages);
    EXPECT_EQ(top(), d_->menu);
  }
}

TEST_F(UiCallWindows, DisconnectKeyTwiceOrYesHangsUpEvenWhenIdle) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool hangsUp;
  };
  // No call is up in any of these cases, and hanging up still sends its message. The second press
  // of the key needs no button, while the knob has to turn from Cancel to YES first.
  const Case cases[] = {
      {"key twice", {kDisconnectKey, kDisconnectKey}, true},
      {"yes", {kDisconnectKey, kKnobForward, kKnobPress}, true},
      {"cancel", {kDisconnectKey, kKnobPress}, false},
      {"escape", {kDisconnectKey, kEsc}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    R7win::activate(d_->menu);
    // The window keeps its focus from one case to the next; after the "yes" case it would still
    // stand on YES, and "cancel" would hang up.
    d_->disconnect->cancelButton()->notify(kWicTakeFocus, d_->disconnect->cancelButton());
    for (size_t i = 0; i < c.keys.size(); ++i) {
      key(c.keys[i]);
      // After the first key the question must be up and not yet answered; the remaining keys are
      // then meant for it.
      if (i == 0) {
        EXPECT_EQ(top(), d_->disconnect);
      }
    }
    EXPECT_EQ(sent(),
              c.hangsUp ? std::vector<std::string>{callMessage(3)} : std::vector<std::string>{});
    EXPECT_EQ(top(), d_->menu);
  }
}

TEST_F(UiCallWindows, WithoutALinkTheAnswerStillBringsUpTheMenu) {
  // With no link at all the windows must still close as if the answer had gone out.
  model_->coreLink = nullptr;
  d_->incomingCall("rvcp:studio-a@public");
  key(kKnobPress);
  EXPECT_EQ(top(), d_->menu);
  key(kDisconnectKey);
  key(kDisconnectKey);
  EXPECT_EQ(top(), d_->menu);
  EXPECT_TRUE(sent().empty());
}

// Screen saver

// The saver with a generator of its own: a seeded engine, or a fixed list.
std::unique_ptr<R7ssaver> seededSaver(uint32_t seed) {
  // The generator is stored as a copyable function object. Sharing the engine makes all copies
  // draw from one sequence and keeps it alive as long as any of them.
  auto engine = std::make_shared<std::mt19937>(seed);
  // The engine gives 32 unsigned bits. Dropping one leaves a number that fits a non-negative int,
  // so the remainders taken from it for the layout cannot be negative.
  return std::make_unique<R7ssaver>([engine] { return static_cast<int>((*engine)() >> 1); });
}

TEST(UiSaver, TenThousandTicksStayOnTheDisplay) {
  for (bool connected : {false, true}) {
    SCOPED_TRACE(connected);
    // The seeds are fixed, so a failing tick comes back at the same index on every run.
    std::unique_ptr<R7ssaver> saver = seededSaver(connected ? 7 : 11);
    saver->setConnected(connected);
    // The second pair of meters starts 61 pixels to the right of the first, so the room to move
    // shrinks by as much: 196 - 61 = 135.
    EXPECT_EQ(saver->bounce.rangeX, connected ? 135 : 196);
    EXPECT_EQ(saver->bounce.rangeY, 43);
    int bounces = 0;
    int lastStep = saver->bounce.stepX;
    for (int i = 0; i < 10000; ++i) {
      // The tick is called directly, so ten thousand of them need neither a timer host nor any
      // waiting.
      saver->onTimer(&saver->timer);
      const R7ssaver::Bounce& b = saver->bounce;
      // A step of 0 would stop the group on that axis, so no draw may give it, at the start or at
      // a bounce.
      ASSERT_NE(b.stepX, 0);
      ASSERT_NE(b.stepY, 0);
      ASSERT_GE(b.x, 0) << i;
      ASSERT_GE(b.y, 0) << i;
      ASSERT_LE(b.x + saver->groupWidth(), 256) << i;
      ASSERT_LE(b.y + saver->groupHeight(), 64) << i;
      ASSERT_LE(std::abs(b.stepX), 5);
      ASSERT_LE(std::abs(b.stepY), 5);
      // The lower meter of the rightmost pair on show, the one that would leave the display first
      // at the right or the bottom.
      const int last = connected ? 3 : 1;
      ASSERT_LE(saver->meters[last]->x + saver->meters[last]->width, 256);
      ASSERT_LE(saver->meters[last]->y + saver->meters[last]->height, 64);
      // Adds 1 when the horizontal direction has changed sign; turns at the top and bottom are not
      // counted.
      bounces += (b.stepX > 0) != (lastStep > 0);
      lastStep = b.stepX;
    }
    EXPECT_GT(bounces, 10);
  }
}

TEST(UiSaver, LayoutDrawsPositionAndStepsInItsOrder) {
  // r1..r6 of the layout: x, y, step x (up to 3) and its sign, step y (up to 5) and its sign.
  std::vector<int> draws{100, 50, 5, 4095, 9, 100};
  size_t next = 0;
  // The list is taken by reference, so the test can put other numbers in later, and it starts over
  // when its end is reached.
  R7ssaver saver([&] { return draws[next++ % draws.size()]; });
  EXPECT_EQ(saver.bounce.x, 100 % 196);
  EXPECT_EQ(saver.bounce.y, 50 % 43);
  // 5 % 3 + 1 = 3: the added 1 keeps the step from ever being 0.
  EXPECT_EQ(saver.bounce.stepX, 5 % 3 + 1);
  EXPECT_EQ(saver.bounce.stepY, -(9 % 5 + 1));
  // Every meter is placed relative to the drawn corner (100, 7): the lower ones 11 further down,
  // the second pair 61 to the right. This holds even while the second pair is hidden.
  EXPECT_EQ(saver.meters[0]->position(), GRCpoint(100, 7));
  EXPECT_EQ(saver.meters[1]->position(), GRCpoint(100, 18));
  EXPECT_EQ(saver.meters[2]->position(), GRCpoint(161, 7));
  EXPECT_EQ(saver.meters[3]->position(), GRCpoint(161, 18));
  // A step past the top turns back with up to 3 pixels.
  draws = {7};
  next = 0;
  // With y = 1 and a step of -5 the next position would be -4, above the display.
  saver.bounce.y = 1;
  saver.onTimer(&saver.timer);
  EXPECT_EQ(saver.bounce.stepY, 7 % 3 + 1);
  // The group moves with the new step from where it stood, 1 + 2 = 3, and is not mirrored at the
  // edge. The horizontal step is left alone and goes on from 100 to 103.
  EXPECT_EQ(saver.bounce.y, 1 + 2);
  EXPECT_EQ(saver.bounce.x, 100 + 3);
}

TEST(UiSaver, ConnectShowsTheRightPairAndLaysOutAgain) {
  int draws = 0;
  // Counts the draws. A layout takes six, so the count tells how many layouts were made.
  R7ssaver saver([&] { return ++draws; });
  saver.setSize({256, 64});
  auto shown = [&](int i) { return saver.child(i).visible; };
  // The six come from the constructor; setting the size draws nothing.
  EXPECT_EQ(draws, 6);
  EXPECT_TRUE(shown(0) && shown(1));
  EXPECT_FALSE(shown(2) || shown(3));
  saver.setConnected(false);
  EXPECT_EQ(draws, 6) << "no change, no layout";
  saver.setConnected(true);
  // Connecting makes a new layout, as the old position could lie too far right for the wider
  // group.
  EXPECT_EQ(draws, 12);
  EXPECT_EQ(saver.bounce.rangeX, 135);
  EXPECT_TRUE(shown(0) && shown(1) && shown(2) && shown(3));
  saver.setConnected(false);
  EXPECT_EQ(saver.bounce.rangeX, 196);
  EXPECT_FALSE(shown(2) || shown(3));
}

TEST(UiSaver, LevelsFillTheMeters) {
  std::unique_ptr<R7ssaver> saver = seededSaver(1);
  const int32_t right[2] = {-400, -200};
  const int32_t left[2] = {0, -600};
  // The right side is the first argument, but the left one fills meters 0 and 1. The scale runs
  // from -400 for empty to 0 for full, so -200 gives 0.5, and -600 is held at 0.
  saver->setLevels(right, left);
  EXPECT_DOUBLE_EQ(saver->meters[0]->level(), 1.0);
  EXPECT_DOUBLE_EQ(saver->meters[1]->level(), 0.0);
  EXPECT_DOUBLE_EQ(saver->meters[2]->level(), 0.0);
  EXPECT_DOUBLE_EQ(saver->meters[3]->level(), 0.5);
}

TEST_F(UiCallWindows, SaverMetersMoveWhileHiddenAndItRunsWhenDimmed) {
  ASSERT_EQ(top(), d_->menu);
  const int32_t a[2] = {-200, -200};
  const int32_t b[2] = {0, -400};
  // The menu is on top, so the saver is hidden; its meters still take each level and are right at
  // once when it comes up.
  d_->showMeters(a, b);
  EXPECT_DOUBLE_EQ(d_->saver->meters[0]->level(), 1.0);
  EXPECT_DOUBLE_EQ(d_->saver->meters[2]->level(), 0.5);
  d_->setDimmed(true);
  EXPECT_EQ(top(), d_->saver);
  // The timer runs only while the saver is on show; taking the dimming back at the end stops it.
  EXPECT_TRUE(d_->saver->timer.isScheduled());
  const int32_t x = d_->saver->bounce.x;
  host_.advance(500);
  EXPECT_NE(d_->saver->bounce.x, x);
  GRCdisplay& display = drawn(d_->saver);
  // The left pair on black: the top meter full, the lower one empty.
  const R7ssaver::Bounce& at = d_->saver->bounce;
  // Both probes are at the same place inside their meters, since the lower one starts 11 rows
  // below the upper: 4 + 11 = 15.
  const uint32_t full = display.pixels()[(at.y + 4) * 256 + at.x + 50];
  const uint32_t empty = display.pixels()[(at.y + 15) * 256 + at.x + 50];
  EXPECT_EQ(full & 0xF, 0xBu);
  EXPECT_NE(empty, full);
  EXPECT_EQ(display.pixels()[(at.y + 4) * 256 + at.x + 70], 0u) << "black beside the pair";
  // The connection follows the call state: 11 brings the second pair of meters, and 12 takes it
  // away again.
  d_->onCallState(11, 1);
  EXPECT_TRUE(d_->saver->connected);
  d_->onCallState(12, 1);
  EXPECT_FALSE(d_->saver->connected);
  d_->setDimmed(false);
  EXPECT_FALSE(d_->saver->timer.isScheduled());
}

// Volume overlay

TEST_F(UiCallWindows, OverlayStaysFor700MsAfterTheLastChange) {
  R7volumeWin* overlay = d_->volume;
  EXPECT_EQ(overlay->rect(), GRCrect(28, 17, 200, 25));
  // -1 stands for a level that was never set.
  EXPECT_DOUBLE_EQ(overlay->bar.value(), -1.0);
  d_->showVolume(0.4);
  EXPECT_EQ(top(), overlay);
  host_.advance(500);
  d_->showVolume(0.5);
  // The second change came at 500 ms and started the 700 ms afresh. At 1199 ms the overlay is
  // therefore still up, where the first change alone would have ended it at 700.
  host_.advance(699);
  EXPECT_EQ(top(), overlay);
  // The keys stay with the window below.
  EXPECT_NE(d_->focusedChild(), overlay);
  host_.advance(1);
  EXPECT_EQ(top(), d_->menu);
  d_->showVolume(-1);
  EXPECT_DOUBLE_EQ(overlay->bar.value(), 0.5) << "a negative level keeps the bar";
}

TEST_F(UiCallWindows, OverlayLabelTellsTheSourceAndTakesTheEmptierSide) {
  R7volumeWin* overlay = d_->volume;
  EXPECT_STREQ(overlay->sourceLabel(), "Rcv Audio");
  // Source 1 is the transmit audio and 0 the received one. It is put back to 0 for the picture at
  // the end, which shows the receive label.
  ASSERT_EQ(model_->headphoneSource.set(1), 0);
  EXPECT_STREQ(overlay->sourceLabel(), "Xmt Audio");
  ASSERT_EQ(model_->headphoneSource.set(0), 0);
  struct Case {
    double level;
    bool left;
  };
  // 0.51 and 0.5 pin the switch: exactly one half still puts the label on the left, and anything
  // above it moves it to the right.
  for (const Case& c : {Case{0.8, false}, Case{0.51, false}, Case{0.5, true}, Case{0.1, true}}) {
    SCOPED_TRACE(c.level);
    overlay->show(c.level);
    drawn(overlay);
    // The label's white inside the frame, on the side away from the percentage, which
    // stands in the larger part of the bar.
    const GRCrect label = boundsOf(15, {28 + 4, 17 + 9, 192, 7});
    // The label starts 20 pixels in from the overlay's left edge or ends 20 before its right one,
    // near x = 48 or x = 208. The small tolerance allows for blank columns in the outer letters.
    if (c.left) {
      EXPECT_NEAR(label.x, 28 + 20, 1);
    } else {
      EXPECT_NEAR(label.x + label.w, 28 + 200 - 20, 2);
    }
  }
  // The last case left the bar at 0.1, so the level for the picture is set again.
  overlay->show(0.8);
  EXPECT_TRUE(matchesGolden(drawn(overlay), "volume-overlay.png"));
}

}  // namespace
