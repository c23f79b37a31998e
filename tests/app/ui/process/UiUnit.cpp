/*
 * Watches and drives a ui process on the simulated panel. One group of helpers recognises a screen
 * by counting lit pixels in chosen rectangles, so the limits depend on where the pages draw.
 * UiUnit prepares the unit's files and the board, starts the other programs and then ui, and takes
 * them down again, while a shell client sends ui messages and is kept alive during waits. The last
 * group renders a text with the GRC fonts and searches the panel's pixels for the same shape.
 */
#include "UiUnit.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "QNFTlib/shm/QNTpanelFrame.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCfontlib.h"
#include "graphics/GRCtext.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/Wait.h"
#include "widgets/GRCuiFonts.h"

namespace uitest {

namespace {

// Top left corners of the six main menu buttons, clockwise from the upper left one. The position
// in this table is the number focusedMenuButton() returns, so the order must stay in step with the
// button constants the tests compare against.
constexpr int kButtonW = 70;
constexpr int kButtonH = 18;
constexpr int kButtons[6][2] = {{50, 2}, {136, 2}, {186, 22}, {136, 42}, {50, 42}, {0, 22}};

// Shifts the bytes out lowest first, so the result is little-endian on any host: 0x11 gives 11 00
// 00 00.
std::string le32(uint32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return bytes;
}

}  // namespace

// Counts pixels at the given level or brighter; x + w and y + h are exclusive.
int litPixels(int x, int y, int w, int h, int level) {
  int lit = 0;
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      lit += platform::SimPanel::pixel(column, row) >= level;
    }
  }
  return lit;
}

bool mainMenuShown() {
  for (const auto& b : kButtons) {
    // Each button's left and right edges are drawn.
    if (litPixels(b[0], b[1] + 4, 3, kButtonH - 8) < 3) return false;
    if (litPixels(b[0] + kButtonW - 3, b[1] + 4, 3, kButtonH - 8) < 3) return false;
  }
  // Nothing between the History and Audio buttons but the device name.
  return litPixels(0, 0, 48, 20) == 0;
}

// The focused button is told by its bright top: a strip of 58 x 2 pixels just inside each button
// is counted at level 8 and up, and the fullest one wins if more than 58 of its 116 pixels are
// lit. Returns -1 when the menu is not up or no strip gets that far.
int focusedMenuButton() {
  if (!mainMenuShown()) return -1;
  int best = -1;
  int bestLit = 0;
  for (int i = 0; i < 6; ++i) {
    const int lit = litPixels(kButtons[i][0] + 6, kButtons[i][1] + 3, kButtonW - 12, 2, 8);
    if (lit > bestLit) {
      bestLit = lit;
      best = i;
    }
  }
  return bestLit > (kButtonW - 12) ? best : -1;
}

bool setupMenuShown() {
  // Buttons of 112 pixels on rows 1 to 3 in both columns, none where the main menu's are.
  for (int row = 1; row <= 3; ++row) {
    if (litPixels(0, row * 16 + 4, 3, 8) < 3 || litPixels(136, row * 16 + 4, 3, 8) < 3)
      return false;
  }
  return !mainMenuShown();
}

// The strip from x 116 to 131 lies in the gap between the setup menu's two button columns (0 to
// 111, and from 136), so only rows running across the whole width light it.
bool fullRowsShown() { return litPixels(116, 16, 16, 48) > 60; }

// The inner dot of the lamp at (232, 2 + 16 k): the middle of a dark lamp is empty.
bool parportLampLit(int k) { return litPixels(235, 4 + 16 * k, 6, 4) > 1; }

bool parportLampShown(int k) { return litPixels(232, 2 + 16 * k, 13, 12) >= 8; }

// The popup's light face covers the middle of the panel.
bool popupShown() { return litPixels(30, 4, 160, 56, 8) > 4000; }

bool wizardWelcomeShown() {
  return litPixels(0, 0, 245, 44) > 150 && litPixels(112, 50, 24, 12) > 10 &&
         litPixels(0, 52, 3, 8) >= 3 && !mainMenuShown();
}

bool panelDark() { return litPixels(0, 0, 256, 64) == 0; }

bool statusOverviewShown() {
  // The level meters' frames beside the source icon, the connect indicator below.
  return litPixels(20, 0, 89, 19) > 150 && litPixels(136, 0, 89, 19) > 150 &&
         litPixels(0, 21, 76, 21) > 200 && litPixels(0, 1, 18, 18) > 20 && !mainMenuShown();
}

bool statusVersionPageShown() {
  // Four infos down the left, the serial number's half-width one at the bottom.
  for (int row = 0; row < 4; ++row) {
    if (litPixels(0, row * 16 + 4, 4, 7) < 10) return false;
  }
  return litPixels(126, 48, 120, 15) == 0 && litPixels(126, 32, 120, 15) > 200;
}

// The thumb must light rows 52 to 61 while rows 3 to 47 stay below level 8; the rows between are
// not looked at.
bool scrollThumbAtBottom() {
  // Inside the track's frame: lit only in its lowest rows.
  return litPixels(252, 52, 2, 10, 8) > 5 && litPixels(252, 3, 2, 45, 8) == 0;
}

// Writes the four levels from a separate python3 process. shmget gets no create flag, so the
// segment must exist already: before ui has made it the script exits with 1 and this returns
// false. Words after the script go to sys.argv, so a level such as -400 is not taken for an
// option.
bool writeMeterShare(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
  const std::string script =
      "import ctypes, struct, sys\n"
      "libc = ctypes.CDLL(None, use_errno=True)\n"
      "libc.shmat.restype = ctypes.c_void_p\n"
      "libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]\n"
      "shm = libc.shmget(0x76135902, 16, 0)\n"
      "if shm < 0: sys.exit(1)\n"
      "at = libc.shmat(shm, None, 0)\n"
      "if at is None or at == ctypes.c_void_p(-1).value: sys.exit(2)\n"
      "ctypes.memmove(at, struct.pack('<4i', *map(int, sys.argv[1:5])), 16)\n"
      "libc.shmdt(ctypes.c_void_p(at))\n";
  int status = -1;
  (void)qntest::commandOutput({"python3", "-c", script, std::to_string(a0), std::to_string(a1),
                               std::to_string(b0), std::to_string(b1)},
                              &status);
  return status == 0;
}

bool saverShown() {
  // Two meters of 60 x 10 (four while connected) and nothing else.
  const int lit = litPixels(0, 0, 256, 64);
  // The upper bound is 2562 lit pixels of the panel's 16384, which a fuller page exceeds.
  return lit > 0 && lit <= 2 * 61 * 21 && !mainMenuShown();
}

bool phonebookShown() { return !mainMenuShown() && litPixels(250, 0, 6, 64) > 20; }

bool questionShown() {
  return !mainMenuShown() && litPixels(18, 44, 3, 15) > 10 && litPixels(233, 44, 3, 15) > 10 &&
         litPixels(0, 0, 256, 42) > 50;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int actionCount(const qntest::UnitRoot& root, const std::string& text) {
  int n = 0;
  for (const std::string& line : root.actions()) n += line.find(text) != std::string::npos;
  return n;
}

// A variable's item is twelve bytes: the id, the type letter widened to 32 bits, and the value.
// Items can be joined into one string for variables().
std::string ulongItem(uint32_t id, uint32_t value) { return le32(id) + le32('u') + le32(value); }

// Negative values travel as two's complement: -400 becomes 70 FE FF FF.
std::string slongItem(uint32_t id, int32_t value) {
  return le32(id) + le32('l') + le32(static_cast<uint32_t>(value));
}

// env takes the leading NAME=value words as settings and then replaces itself with ui, so signals
// and the exit status are ui's own. The environment words must therefore stand before the
// program's path.
std::unique_ptr<qntest::Program> startUi(const qntest::UnitRoot& root,
                                         const std::vector<std::string>& environment,
                                         const std::vector<std::string>& args) {
  std::vector<std::string> words = environment;
  words.push_back(qntest::programPath("ui"));
  words.insert(words.end(), args.begin(), args.end());
  return std::make_unique<qntest::Program>("/usr/bin/env", words, root.real(UiUnit::kOut));
}

// The order matters: files and board first, because the programs read them when they start, then
// storage, hardware, the shell client, the two hooks, and ui last. Failures are recorded with
// EXPECT, since gtest's ASSERT cannot be used in a constructor; construction goes on after one. On
// return ui has reported its connection, but the menu may not be drawn nor a key polled yet;
// firstPoll() waits for that.
UiUnit::UiUnit(const UiOptions& options) {
  if (options.console) unit.root().writeFile("/dev/console", "");
  // The network settings storage reads, so that it starts without a notice.
  unit.root().writeFile("/etc/network/.keep", "");
  unit.root().writeFile("/flash/conf/interfaces",
                        "auto lo\niface lo inet loopback\n\nauto eth0\niface eth0 inet static\n"
                        "  address 192.168.0.241\n  netmask 255.255.255.0\n");
  platform::SimPanelConfig board;
  board.typeAtD000 = options.boardType;
  if (options.boardType == 1) board.versionAtD000 = 9;  // the analog board's CPLD
  platform::SimPanel::configure(board);
  EXPECT_EQ(platform::SimPanel::config().typeAtD000, options.boardType);
  if (options.storage) {
    storage = std::make_unique<qntest::Program>(qntest::programPath("storage"),
                                                std::vector<std::string>{"-log", "conso"},
                                                unit.root().real("/var/log/storage.out"));
    EXPECT_TRUE(unit.log().waitFor("Initial set of system variables received from 'storage'", 20s));
  }
  if (options.hardware) {
    std::string failure;
    EXPECT_TRUE(qntest::startDaemonAndHardware(unit.root(), daemon, hardware, failure)) << failure;
  }
  shell = std::make_unique<qntest::UnitDriver>();
  if (options.beforeUi) options.beforeUi(unit.root());
  if (options.afterBoot) options.afterBoot();
  ui = startUi(unit.root(), options.environment);
  panel = std::make_unique<qntest::PanelDriver>(unit.root().path(), "unit");
  EXPECT_TRUE(outputHas("Connected to server", 10s)) << output();
}

// Turns before it looks, so a button that already has the focus is left and reached again only
// after a full round. Ten steps of up to 400 ms are more than the six buttons need, which leaves
// room for a turn that moves nothing.
bool turnUntil(qntest::PanelDriver& panel, int button) {
  for (int i = 0; i < 10; ++i) {
    panel.turnMain(1);
    if (qntest::waitUntil(
            "the focus", [&] { return focusedMenuButton() == button; }, 400ms))
      return true;
  }
  return false;
}

// The recorded key click proves that ui polls the keypad. Clicks are repeated, up to 20 times 200
// ms, because one made before polling starts may go unnoticed.
bool UiUnit::firstPoll() {
  for (int i = 0; i < 20; ++i) {
    panel->click(0);  // the keypad's 0 does nothing in the main menu
    if (qntest::waitUntil(
            "a key click",
            [&] { return actionCount(unit.root(), "beeper tone 1000 Hz 20 ms") > 0; }, 200ms))
      return true;
  }
  return false;
}

UiUnit::~UiUnit() {
  // Taken before any program stops, so the picture shows the screen on which the test failed.
  if (::testing::Test::HasFailure()) panel->keepScreen("at-failure");
  // Ui goes first and the rest follow in reverse order of their start; the core belongs to the
  // unit member, which outlives this body.
  ui.reset();
  hardware.reset();
  daemon.reset();
  storage.reset();
}

std::string UiUnit::output() { return unit.root().readFile(kOut); }

bool UiUnit::outputHas(const std::string& text, std::chrono::milliseconds deadline) {
  return qntest::waitUntil(
      "ui's output holding \"" + text + "\"",
      [&] { return output().find(text) != std::string::npos; }, deadline, 20ms);
}

bool UiUnit::variables(const std::string& items) { return toUi(15, items); }

bool UiUnit::toUi(uint32_t code, const std::string& body) {
  return shell->send(code, body, kUiType);
}

// Use this rather than a bare waitUntil for waits on a running unit: each round also serves the
// shell client, whose keep-alives would otherwise stay unanswered.
bool UiUnit::until(const std::string& what, const std::function<bool()>& check,
                   std::chrono::milliseconds deadline) {
  return qntest::waitUntil(
      what,
      [&] {
        (void)shell->waitFor(0xFFFFFFFF, 1);  // keeps what comes and answers the keep-alives
        return check();
      },
      deadline, 20ms);
}

std::vector<int> panelPicture() {
  using platform::SimPanel;
  std::vector<int> p(static_cast<size_t>(SimPanel::kWidth * SimPanel::kHeight));
  for (int y = 0; y < SimPanel::kHeight; ++y) {
    for (int x = 0; x < SimPanel::kWidth; ++x)
      p[static_cast<size_t>(y * SimPanel::kWidth + x)] = SimPanel::pixel(x, y);
  }
  return p;
}

// Counts the pixels where the shared frame's low four bits differ from the panel's level. Returns
// -1 if the segment cannot be attached, or if this call had to create it, as then no ui had made
// one. Both sides are live, so the count means something only while the screen stands still.
int frameMismatches(std::vector<uint32_t>* frame) {
  QNTsharedMem share(kShmPanelFrameKey, kShmPanelFrameBytes);
  if (share.address == nullptr || share.created()) return -1;
  const auto* pixels = static_cast<const uint32_t*>(share.address);
  const std::vector<int> panel = panelPicture();
  if (frame != nullptr) frame->assign(pixels, pixels + panel.size());
  int wrong = 0;
  for (size_t i = 0; i < panel.size(); ++i) wrong += static_cast<int>(pixels[i] & 0xF) != panel[i];
  return wrong;
}

namespace {

// Cuts the area down to the box around its lit pixels, stored row by row. The limits start
// inverted, so right stays -1 when nothing is lit and an empty Ink comes back. Lit pixels at (3,
// 2) and (5, 4) give a box of 3 x 3.
Ink trimmed(const std::function<bool(int, int)>& litAt, int x0, int y0, int w, int h) {
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (litAt(x0 + x, y0 + y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  Ink ink;
  if (right < 0) return ink;
  ink.width = right - left + 1;
  ink.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) ink.lit.push_back(litAt(x0 + x, y0 + y));
  return ink;
}

}  // namespace

Ink inkOfText(const std::string& font, const std::string& text, int letterSpacing) {
  GRCfontlibM fonts;
  fonts.setTable(grcUiFontTable());
  GRCfont face;
  face.setData(fonts.findByName(font.c_str()));
  GRCtext drawn;
  drawn.setFont(&face, 0);
  drawn.setColors(15, 0x1000000, 0);  // level 15 on a transparent ground
  drawn.setLetterSpacing(static_cast<uint16_t>(letterSpacing));
  drawn.setText(text.c_str());
  drawn.place({0, 0}, {256, 64}, 1, 1);
  GRCdisplay display(GRCpoint{256, 64});
  display.clear(0);
  display.draw(drawn);
  return trimmed(
      [&](int x, int y) {
        return (display.getPixel({x, y}) & 0xF) == 15;
      },
      0, 0, 256, 64);
}

// Takes pixels of exactly this level, unlike litPixels(), which also counts brighter ones.
Ink inkOfPanel(int x, int y, int w, int h, int level) {
  return trimmed([&](int px, int py) { return platform::SimPanel::pixel(px, py) == level; }, x, y,
                 w, h);
}

// Looks for the text's shape at every position, whatever its brightness: the level is read from
// the panel where the shape's first lit pixel would fall, then all lit pixels must have it and all
// unlit ones inside the box must not. Nothing outside the box is checked, so a longer text
// containing this one can match too.
bool textShown(const std::string& text, const char* font, int spacing) {
  const Ink drawn = inkOfText(font, text, spacing);
  if (drawn.lit.empty()) return false;
  const int w = drawn.width, h = drawn.height;
  const std::vector<bool>& glyph = drawn.lit;
  // The scan ends inside the vector because a trimmed, non-empty box has a lit pixel in its top
  // row. With w = 10 and the first one at index 3, litX is 3 and litY 0.
  size_t firstLit = 0;
  while (!glyph[firstLit]) ++firstLit;
  const int litX = static_cast<int>(firstLit) % w, litY = static_cast<int>(firstLit) / w;
  // The panel once, then every place the box fits.
  constexpr int kW = platform::SimPanel::kWidth, kH = platform::SimPanel::kHeight;
  const std::vector<int> panel = uitest::panelPicture();
  for (int oy = 0; oy + h <= kH; ++oy) {
    for (int ox = 0; ox + w <= kW; ++ox) {
      const int level = panel[static_cast<size_t>((oy + litY) * kW + ox + litX)];
      bool match = true;
      for (int y = 0; y < h && match; ++y) {
        for (int x = 0; x < w && match; ++x) {
          const bool lit = panel[static_cast<size_t>((oy + y) * kW + ox + x)] == level;
          match = lit == glyph[static_cast<size_t>(y * w + x)];
        }
      }
      if (match) return true;
    }
  }
  return false;
}

}  // namespace uitest
