// Two whole units call each other from their front panels, as their users would: A's
// user adds B to A's phonebook on the contacts page, typing B's address and a screen name
// with the keypad's multi-tap; the phonebook key and a knob press on that entry call B;
// B's panel asks "Accept call from:" with A's address and a knob press on Accept connects
// both; each status window names the peer and says "Connected"; A's disconnect key,
// twice, ends the call, and each unit's history.conf holds the call in its direction
// (A outgoing, B incoming). A second call is rejected on B's panel. The call states are
// read from each unit's driver, the texts on the panels are compared with the panel's
// own fonts drawing them; every screen of both panels is kept.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/GRCdisplay.h"
#include "graphics/GRCerrors.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCtext.h"
#include "scenarios/TwoUnits.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "widgets/GRCfontlibM.h"
#include "widgets/GRCuiFonts.h"

namespace qntest::scenario {
namespace {

constexpr int kKeypad11 = 11;
constexpr int kKnobBack = 12;
constexpr int kKnobForward = 13;
constexpr int kKnobPress = 14;
constexpr int kEsc = 15;
constexpr int kPhonebookKey = 16;
constexpr int kDisconnectKey = 18;
// A user's reject ends the caller's call as busy.
constexpr uint32_t kRejectedByUser = 4;
constexpr uint32_t kNormalEnd = 0;
constexpr auto kDeadline = 20s;

constexpr const char* kNickname = "Studio B";
constexpr const char* kHistoryFile = "/flash/conf/history.conf";
constexpr const char* kPhonebookFile = "/flash/conf/buddies2.conf";

// ---- texts on the panel ---------------------------------------------------------

// A text as one of the panel's fonts draws it: the ink marks of its box, row by row.
struct Glyphs {
  int w = 0, h = 0;
  std::vector<bool> ink;
};

Glyphs render(const std::string& text, const char* fontName, int letterSpacing) {
  GRCfontlibM fonts;
  fonts.setTable(grcUiFontTable());
  GRCfont font;
  font.setData(fonts.findByName(fontName));
  const int width = static_cast<int>(text.size()) * 16 + 8;
  constexpr int kHeight = 24;
  GRCdisplay display({width, kHeight});
  display.clear(0);
  GRCtext drawn;
  drawn.setFont(&font, 0);
  drawn.setColors(1, kGrcNoColour, 0);
  drawn.setLetterSpacing(static_cast<uint16_t>(letterSpacing));
  drawn.setText(text.c_str());
  drawn.place({0, 0}, {width, kHeight}, 0, 0);
  display.draw(drawn);
  int left = width, right = -1, top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      if (display.pixels()[y * width + x] != 1) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  Glyphs g;
  if (right < 0) return g;
  g.w = right - left + 1;
  g.h = bottom - top + 1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) g.ink.push_back(display.pixels()[y * width + x] == 1);
  }
  return g;
}

// Where the panel shows the text within the area: every ink pixel of the text at one
// grey level (the text's colour), every other pixel of its box at another.
struct Spot {
  bool found = false;
  int x = 0, y = 0, colour = -1;
};

Spot findText(const std::vector<uint8_t>& frame, const Glyphs& g, int ax, int ay, int aw, int ah) {
  constexpr int kWidth = 256, kHeight = 64;
  if (g.w == 0 || frame.size() != static_cast<size_t>(kWidth * kHeight)) return {};
  size_t first = 0;
  while (!g.ink[first]) ++first;
  const int fx = static_cast<int>(first) % g.w, fy = static_cast<int>(first) / g.w;
  for (int y = std::max(0, ay); y + g.h <= std::min(kHeight, ay + ah); ++y) {
    for (int x = std::max(0, ax); x + g.w <= std::min(kWidth, ax + aw); ++x) {
      const int colour = frame[(y + fy) * kWidth + x + fx];
      bool same = true;
      for (int row = 0; row < g.h && same; ++row) {
        for (int column = 0; column < g.w && same; ++column) {
          const bool ink = g.ink[row * g.w + column];
          same = (frame[(y + row) * kWidth + x + column] == colour) == ink;
        }
      }
      if (same) return {true, x, y, colour};
    }
  }
  return {};
}

// A text of the panel's windows: what it says, its font and letter spacing, and the
// area of the panel it stands in.
struct PanelText {
  std::string text;
  const char* font = "F9x5p";
  int letterSpacing = 1;
  int x = 0, y = 0, w = 256, h = 64;
};

Spot spotOf(const PanelDriver& panel, const PanelText& t) {
  return findText(panel.pixels(), render(t.text, t.font, t.letterSpacing), t.x, t.y, t.w, t.h);
}

bool shows(const PanelDriver& panel, const PanelText& t) { return spotOf(panel, t).found; }

// A button's caption drawn dark on its light face: the button has the focus.
bool focusedOn(const PanelDriver& panel, const PanelText& t) {
  const Spot spot = spotOf(panel, t);
  return spot.found && spot.colour < 8;
}

// ---- windows ------------------------------------------------------------------

// The main menu's six button frames (their left edges) are on the panel.
bool mainMenu(const PanelDriver& panel) {
  const int buttons[6][2] = {{50, 2}, {136, 2}, {186, 22}, {136, 42}, {50, 42}, {0, 22}};
  for (const auto& b : buttons)
    if (panel.lit(b[0], b[1] + 4, 3, 10) < 3) return false;
  return true;
}
// The main menu's captions stand on their buttons (other windows light the places of
// the button frames too).
bool menuCaptions(const PanelDriver& panel);

// The grid's first cell holds text.
bool phonebook(const PanelDriver& panel) {
  return !mainMenu(panel) && panel.lit(22, 4, 100, 13) > 20;
}
// A question: both buttons in the bottom row and text above them.
bool question(const PanelDriver& panel) {
  return !mainMenu(panel) && panel.lit(18, 44, 3, 15) > 10 && panel.lit(233, 44, 3, 15) > 10 &&
         panel.lit(0, 0, 256, 42) > 50;
}

// The popup's light face covers the middle of the panel.
bool popup(const PanelDriver& panel) { return panel.lit(30, 4, 160, 56, 8) > 4000; }
bool noPopup(const PanelDriver& panel) { return !popup(panel); }

// Captions and texts of the windows the scenario passes.
const PanelText kMenuStatus{"Status", "F9x5p", 2, 50, 2, 70, 18};
const PanelText kMenuPhonebook{"Phonebook", "F9x5p", 2, 136, 2, 70, 18};
const PanelText kMenuHistory{"History", "F9x5p", 2, 0, 22, 70, 18};
const PanelText kManualAdd{"Manual add", "F9x5p", 2, 0, 16, 128, 16};
const PanelText kDeviceNameLabel{"Device Name", "F9x5p", 1, 0, 0, 128, 16};
const PanelText kSave{"SAVE", "F9x5p", 2, 0, 48, 128, 16};
const PanelText kAcceptQuestion{"Accept call from:", "Tah10p", 2, 0, 0, 256, 44};
const PanelText kDisconnectQuestion{"Do you want to disconnect from:", "Tah10p", 2, 0, 0, 256, 44};

bool menuCaptions(const PanelDriver& panel) {
  return mainMenu(panel) && shows(panel, kMenuStatus) && shows(panel, kMenuPhonebook) &&
         shows(panel, kMenuHistory);
}

// ---- multi-tap ------------------------------------------------------------------

// The characters of each keypad key in the order its presses give them.
constexpr const char* kTapCycles[12] = {"0 +$&\"~", "1:/@!=|^\\", "2ABCabc",   "3DEFdef",
                                        "4GHIghi",  "5JKLjkl",    "6MNOmno",   "7PQRSpqrs",
                                        "8TUVtuv",  "9WXYZwxyz",  "*()<>[]{}", ".#,-_%?;'"};

// The key and the number of its presses that give c; key -1 for none.
std::pair<int, int> tapsFor(char c) {
  for (int key = 0; key <= kKeypad11; ++key) {
    if (const char* at = std::strchr(kTapCycles[key], c); at != nullptr && c != '\0')
      return {key, static_cast<int>(at - kTapCycles[key]) + 1};
  }
  return {-1, 0};
}

// ---- history.conf -----------------------------------------------------------------

// One record of a unit's call history file: the peer's name, group and protocol and
// the direction (0 incoming, else outgoing).
struct HistoryRecord {
  std::string name, group;
  uint32_t protocol = 0;
  int direction = -1;
};

// The file: a u32 version (1) then the records, newest first, each the name and group
// as NUL-ended texts, the protocol as a u32 and the direction as one byte; integers
// little-endian. Empty when the file is missing or not of that form.
std::vector<HistoryRecord> readHistory(const std::string& bytes, std::string* error) {
  size_t at = 0;
  auto u32le = [&](uint32_t& v) {
    if (at + 4 > bytes.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    at += 4;
    return true;
  };
  auto text = [&](std::string& t) {
    const size_t end = bytes.find('\0', at);
    if (end == std::string::npos) return false;
    t = bytes.substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::vector<HistoryRecord> out;
  uint32_t version = 0;
  if (!u32le(version) || version != 1) {
    *error = "no history file of version 1 (" + std::to_string(bytes.size()) + " bytes)";
    return out;
  }
  while (at < bytes.size()) {
    HistoryRecord r;
    if (!text(r.name) || !text(r.group) || !u32le(r.protocol) || at >= bytes.size()) {
      *error = "a record cut short at byte " + std::to_string(at);
      return out;
    }
    r.direction = static_cast<uint8_t>(bytes[at++]);
    out.push_back(r);
  }
  return out;
}

std::string describe(const std::vector<HistoryRecord>& records) {
  std::string out;
  for (const HistoryRecord& r : records) {
    out += "  \"" + r.name + "\" group \"" + r.group + "\" protocol " + std::to_string(r.protocol) +
           (r.direction != 0 ? " outgoing\n" : " incoming\n");
  }
  return out.empty() ? "  (none)\n" : out;
}

// A file of the unit by its own root (UnitRoot::real answers for the unit started last).
std::string fileOf(NetUnit& unit, const char* path) {
  std::ifstream in(unit.core().root().path() + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the scenario -------------------------------------------------------------------

class TwoUnitPanels : public testing::Test {
 protected:
  // The drivers answer their cores' keep-alives (a client silent for some ten seconds
  // is dropped); what arrives meanwhile is kept for the waits on call states.
  void serveDrivers() {
    constexpr uint32_t kNoSuchCode = 0xFFFFFFFF;
    for (UnitDriver* driver : {units.driverA.get(), units.driverB.get()})
      (void)driver->waitFor(kNoSuchCode, 5);
  }

  bool shows(const PanelDriver& panel, const std::string& what, bool (*check)(const PanelDriver&)) {
    return waitUntil(
        what,
        [&] {
          serveDrivers();
          return check(panel);
        },
        kDeadline);
  }
  bool showsText(const PanelDriver& panel, const PanelText& t) {
    return waitUntil(
        "\"" + t.text + "\" on the panel",
        [&] {
          serveDrivers();
          return qntest::scenario::shows(panel, t);
        },
        kDeadline);
  }

  // Types text into the open entry under the focus: each character by its presses of
  // one key, then the knob forward, which takes the character at once (the entry's
  // time-out would too, a second later) and puts the cursor behind it.
  bool typeText(PanelDriver& panel, const std::string& text) {
    for (const char c : text) {
      const auto [key, presses] = tapsFor(c);
      if (key < 0) return false;
      for (int i = 0; i < presses; ++i) panel.click(key);
      panel.turnMain(1);
      serveDrivers();
    }
    return true;
  }

  // Both units up, B's melodies on, the start's notices closed on each panel.
  void start() {
    ASSERT_TRUE(units.up(setupA, setupB));
    // B's hardware plays melodies (sounds 2 and up).
    ASSERT_TRUE(units.driverB->send(15, u32(18) + u32('u') + u32(3)));
    // The start's notices (the simulated board has no mixer, the fresh root no network
    // settings) stand on each panel, one over the other; ESC closes each, as a user would.
    for (PanelDriver* panel : {units.panelA.get(), units.panelB.get()}) {
      ASSERT_TRUE(waitUntil(
          "the first notice", [&] { return popup(*panel); }, kDeadline));
      for (int n = 0; n < 5 && popup(*panel); ++n) {
        panel->keepScreen("notice-" + std::to_string(n));
        const int before = panel->lit(0, 0, 256, 64, 8);
        panel->click(kEsc);
        (void)waitUntil(
            "the next notice or none",
            [&] { return !popup(*panel) || panel->lit(0, 0, 256, 64, 8) != before; }, 5s);
      }
      ASSERT_TRUE(shows(*panel, "the notices closed", noPopup)) << panel->report();
      ASSERT_TRUE(shows(*panel, "the main menu", menuCaptions)) << panel->report();
      panel->keepScreen("start");
    }
  }

  // Turns A's knob one step at a time until the caption is drawn focused; false after
  // ten steps.
  bool focusOn(PanelDriver& panel, const PanelText& caption, int step = 1) {
    for (int i = 0; i < 10; ++i) {
      serveDrivers();
      if (waitUntil(
              "the focus on \"" + caption.text + "\"", [&] { return focusedOn(panel, caption); },
              i == 0 ? 2s : 1s))
        return true;
      panel.turnMain(step);
    }
    return focusedOn(panel, caption);
  }

  // Opens the entry under the focus, deletes what it holds (count characters), types
  // text and closes it again; the text stands in the entry then.
  void enterText(PanelDriver& panel, int erase, const std::string& text, const PanelText& shown,
                 const std::string& screen) {
    panel.click(kKnobPress);
    for (int i = 0; i < erase; ++i) panel.turnMain(-1);
    serveDrivers();
    ASSERT_TRUE(typeText(panel, text));
    panel.keepScreen(screen + "-typed");
    panel.click(kKnobPress);
    if (!shown.text.empty()) {
      ASSERT_TRUE(showsText(panel, shown)) << panel.report();
    }
    panel.keepScreen(screen);
  }

  // A's user adds B on A's contacts page: the main menu's Phonebook button, "Manual
  // add", B's address as the device name, no group (a call by address), the screen
  // name, SAVE. storage keeps the new phonebook.
  void addBOnA() {
    PanelDriver& panel = *units.panelA;
    ASSERT_TRUE(focusOn(panel, kMenuPhonebook)) << panel.report();
    panel.keepScreen("menu-phonebook");
    panel.click(kKnobPress);
    ASSERT_TRUE(showsText(panel, kManualAdd)) << panel.report();
    panel.keepScreen("contacts");
    ASSERT_TRUE(focusOn(panel, kManualAdd)) << panel.report();
    panel.click(kKnobPress);
    ASSERT_TRUE(showsText(panel, kDeviceNameLabel)) << panel.report();
    panel.keepScreen("editor");
    // The device name has the focus; the group entry below holds "public".
    const int rowText = 128, rowWidth = 121;
    enterText(panel, 0, kTextB, {kTextB, "F9x5m", 1, rowText, 0, rowWidth, 16}, "editor-device");
    panel.turnMain(1);
    enterText(panel, 6, "", {}, "editor-group");
    ASSERT_TRUE(showsText(panel, {"(Enter name)", "F9x5m", 1, rowText, 16, rowWidth, 16}))
        << panel.report();
    panel.turnMain(2);  // over the call type ("RVCP two-way") to the screen name
    enterText(panel, 0, kNickname, {kNickname, "F9x5m", 1, rowText, 48, rowWidth, 16},
              "editor-screen-name");
    // Page 1: the group password, the panic bit, the redial mode, then SAVE.
    ASSERT_TRUE(focusOn(panel, kSave)) << panel.report();
    panel.keepScreen("editor-save");
    panel.click(kKnobPress);
    // Back on the contacts page, which lists the new entry.
    ASSERT_TRUE(showsText(panel, {kNickname, "F9x5p", 1, 128, 0, 122, 64})) << panel.report();
    panel.keepScreen("contacts-with-b");
    ASSERT_TRUE(waitUntil(
        "A's phonebook file with B",
        [&] {
          serveDrivers();
          const std::string file = fileOf(units.a, kPhonebookFile);
          return file.find(kTextB) != std::string::npos &&
                 file.find(kNickname) != std::string::npos;
        },
        kDeadline))
        << "A's phonebook file holds " << fileOf(units.a, kPhonebookFile).size()
        << " bytes; storage's output:\n"
        << fileOf(units.a, "/var/log/storage.out");
  }

  // A's phonebook key, the cursor onto B's entry and a knob press; B rings with A's
  // address and asks on its panel.
  void callFromA(const std::string& step, CallStatus* ring) {
    PanelDriver& panel = *units.panelA;
    panel.click(kPhonebookKey);
    ASSERT_TRUE(shows(panel, "A's phonebook", phonebook)) << panel.report();
    const PanelText cell{kNickname, "F9x5p", 1, 0, 0, 250, 64};
    ASSERT_TRUE(showsText(panel, cell)) << panel.report();
    ASSERT_TRUE(focusOn(panel, cell)) << panel.report();
    panel.keepScreen(step + "-phonebook");
    panel.click(kKnobPress);
    ASSERT_TRUE(waitState(*units.driverB, kIncoming, ring, kDeadline))
        << callReport(units.b, *units.driverB) << units.panelB->report();
    EXPECT_NE(std::string::npos, ring->info.find(kTextA)) << ring->info;
    ASSERT_TRUE(shows(*units.panelB, "B's question", question)) << units.panelB->report();
    ASSERT_TRUE(showsText(*units.panelB, kAcceptQuestion)) << units.panelB->report();
    ASSERT_TRUE(showsText(*units.panelB, {ring->info, "Tah10p", 2, 0, 0, 256, 44}))
        << "caller " << ring->info << units.panelB->report();
    units.panelB->keepScreen(step + "-incoming");
    panel.keepScreen(step + "-calling");
  }

  // The status window's page 1 names the peer and says the call is connected.
  void statusConnected(NetUnit& unit, UnitDriver& driver, PanelDriver& panel,
                       const std::string& peer) {
    panel.turnMain(1);
    const PanelText peerRow{peer, "F9x5p", 1, 0, 21, 249, 10};
    ASSERT_TRUE(showsText(panel, peerRow))
        << "peer " << peer << callReport(unit, driver) << panel.report();
    ASSERT_TRUE(showsText(panel, {"Connected", "F9x5p", 1, 0, 32, 249, 10}))
        << callReport(unit, driver) << panel.report();
    panel.keepScreen("status-connected");
  }

  TwoUnits units;
  UnitSetup setupA{"studio-a", "public", "", {"G.722", "PCM"}};
  UnitSetup setupB{"studio-b", "public", "", {"PCM", "G.722"}};
};

TEST_F(TwoUnitPanels, ACallsBFromItsPhonebookBAnswersOnItsPanelAndAHangsUp) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(addBOnA());

  CallStatus ring;
  ASSERT_NO_FATAL_FAILURE(callFromA("first", &ring));
  units.panelB->click(kKnobPress);  // Accept has the focus
  CallStatus connectedA, connectedB;
  ASSERT_TRUE(waitState(*units.driverA, kConnected, &connectedA, kDeadline))
      << callReport(units.a, *units.driverA) << units.panelA->report();
  ASSERT_TRUE(waitState(*units.driverB, kConnected, &connectedB, kDeadline))
      << callReport(units.b, *units.driverB) << units.panelB->report();
  ASSERT_TRUE(shows(*units.panelB, "B's main menu", menuCaptions)) << units.panelB->report();
  units.panelA->keepScreen("connected");
  units.panelB->keepScreen("connected");
  EXPECT_TRUE(waitUntil(
      "B's ring melody",
      [&] {
        return units.b.core().root().readFile("/var/log/hardware.out").find("Playing A3-3A3-3A3") !=
               std::string::npos;
      },
      kDeadline))
      << units.b.core().root().readFile("/var/log/hardware.out");

  // A's dial brought up A's status window; B's user opens it with the main menu's
  // Status button.
  ASSERT_NO_FATAL_FAILURE(statusConnected(units.a, *units.driverA, *units.panelA, connectedA.info));
  ASSERT_TRUE(focusOn(*units.panelB, kMenuStatus)) << units.panelB->report();
  units.panelB->click(kKnobPress);
  ASSERT_NO_FATAL_FAILURE(statusConnected(units.b, *units.driverB, *units.panelB, ring.info));

  units.panelA->click(kDisconnectKey);
  ASSERT_TRUE(shows(*units.panelA, "A's disconnect question", question)) << units.panelA->report();
  ASSERT_TRUE(showsText(*units.panelA, kDisconnectQuestion)) << units.panelA->report();
  ASSERT_TRUE(showsText(*units.panelA, {connectedA.info, "Tah10p", 2, 0, 0, 256, 44}))
      << "peer " << connectedA.info << units.panelA->report();
  units.panelA->keepScreen("disconnect");
  units.panelA->click(kDisconnectKey);
  CallStatus endA, endB;
  ASSERT_TRUE(waitState(*units.driverA, kIdle, &endA, kDeadline))
      << callReport(units.a, *units.driverA) << units.panelA->report();
  ASSERT_TRUE(waitState(*units.driverB, kIdle, &endB, kDeadline))
      << callReport(units.b, *units.driverB) << units.panelB->report();
  EXPECT_EQ(endA.cause, kNormalEnd);
  EXPECT_EQ(endB.cause, kNormalEnd);
  ASSERT_TRUE(shows(*units.panelA, "A's main menu", menuCaptions)) << units.panelA->report();
  units.panelA->keepScreen("ended");
  units.panelB->keepScreen("ended");

  // Each unit's history holds the call: A's outgoing to B, B's incoming from A.
  struct Expected {
    NetUnit* unit;
    const char* peer;
    int direction;
  };
  for (const Expected& e : {Expected{&units.a, kTextB, 1}, Expected{&units.b, kTextA, 0}}) {
    std::string error;
    std::vector<HistoryRecord> records;
    const bool held = waitUntil(
        "the call in history.conf",
        [&] {
          error.clear();
          records = readHistory(fileOf(*e.unit, kHistoryFile), &error);
          return error.empty() && records.size() == 1;
        },
        kDeadline);
    ASSERT_TRUE(held) << error << "\n" << describe(records);
    // The caller's text names its address and, for an incoming call, the port it
    // called from.
    const std::string& name = records[0].name;
    EXPECT_TRUE(name == e.peer || name.rfind(std::string(e.peer) + ":", 0) == 0)
        << describe(records);
    EXPECT_EQ(records[0].protocol, 4U) << describe(records);  // by address
    EXPECT_EQ(records[0].direction != 0, e.direction != 0) << describe(records);
  }

  // The main menu's History button shows the same on each panel: A's call to B by the
  // phonebook's screen name, B's from A by the caller's text.
  units.panelB->click(kEsc);  // from the status window to the main menu
  ASSERT_TRUE(shows(*units.panelB, "B's main menu", menuCaptions)) << units.panelB->report();
  for (auto [panel, item] : {std::pair{units.panelA.get(), "> " + std::string(kNickname)},
                             std::pair{units.panelB.get(), "< " + ring.info}}) {
    ASSERT_TRUE(focusOn(*panel, kMenuHistory)) << panel->report();
    panel->click(kKnobPress);
    ASSERT_TRUE(showsText(*panel, {item, "F9x5p", 1, 98, 0, 150, 64})) << panel->report();
    panel->keepScreen("history");
    // The first ESC closes the open list, the next leaves the window.
    for (int i = 0; i < 3 && !menuCaptions(*panel); ++i) {
      panel->click(kEsc);
      (void)waitUntil(
          "the main menu", [&] { return menuCaptions(*panel); }, 3s);
    }
    ASSERT_TRUE(shows(*panel, "the main menu", menuCaptions)) << panel->report();
  }

  // The second call: B rejects it on its panel.
  ASSERT_NO_FATAL_FAILURE(callFromA("second", &ring));
  units.panelB->turnMain(1);
  units.panelB->click(kKnobPress);
  CallStatus rejected;
  ASSERT_TRUE(waitState(*units.driverA, kIdle, &rejected, kDeadline))
      << callReport(units.a, *units.driverA) << units.panelA->report();
  EXPECT_EQ(rejected.cause, kRejectedByUser);
  ASSERT_TRUE(waitState(*units.driverB, kIdle, nullptr, kDeadline))
      << callReport(units.b, *units.driverB) << units.panelB->report();
  ASSERT_TRUE(shows(*units.panelB, "B's main menu", menuCaptions)) << units.panelB->report();
  units.panelA->keepScreen("rejected");
  units.panelB->keepScreen("rejected");
}

}  // namespace
}  // namespace qntest::scenario
