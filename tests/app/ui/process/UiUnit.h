// The built ui on a fresh unit root for the integration tests of the front panel's
// process: the core with its log collector, storage (its first set opens the core's
// variables), ui itself, a shell-type driver that sends to ui through the core's relay,
// and the panel driver's hands on the simulated panel, with readers of what the panel
// shows. Only inside the test's private network and IPC namespace.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/PanelDriver.h"
#include "support/UnitDriver.h"

namespace uitest {

using namespace std::chrono_literals;

struct UiOptions {
  bool storage = true;
  // A console device file, so that key clicks reach the action log.
  bool console = true;
  // hardware with the routing-daemon stand-in, started after storage.
  bool hardware = false;
  // The CPLD type at 0xD000: 2 the AES/EBU board, 1 the analog one.
  uint8_t boardType = 2;
  // Environment of ui ("TZ=Europe/Berlin").
  std::vector<std::string> environment;
  // Run on the root after storage is up, before ui starts; afterBoot right after it.
  std::function<void(qntest::UnitRoot&)> beforeUi;
  std::function<void()> afterBoot;
};

// The main menu's buttons in focus order.
enum MenuButton { kStatus, kPhonebook, kAudio, kSetup, kHelp, kHistory };

// Lit pixels of the panel in a rectangle.
int litPixels(int x, int y, int w, int h, int level = 1);
// The six button frames of the main menu are on the panel.
bool mainMenuShown();
// The main-menu button drawn focused (its face light), -1 when none or no menu.
int focusedMenuButton();
// The setup menu: its streaming-interface row and two columns of buttons.
bool setupMenuShown();
// Rows across the panel, where the setup menu leaves its gap between two columns.
bool fullRowsShown();
// The parallel-port page's lamp k (0..3) is lit; its outline is drawn.
bool parportLampLit(int k);
bool parportLampShown(int k);
// The popup's text area holds text.
bool popupShown();
// The wizard's welcome step: its question over rows 0 to 2 and the one button across
// row 3 with its caption in the middle.
bool wizardWelcomeShown();
// Nothing lit at all.
bool panelDark();
// The screen saver: only its small group of meters lit on the dark display.
bool saverShown();
// The phonebook window: its grid's scroll bar at the right edge, no main menu.
bool phonebookShown();
// A call question (incoming call, disconnect): the two buttons of its bottom row and its
// text above them.
bool questionShown();
// Number of lines in the unit's action log that contain text.
int actionCount(const qntest::UnitRoot& root, const std::string& text);

// The status window's overview page (page 0) and its version page (page 7).
bool statusOverviewShown();
bool statusVersionPageShown();
// The scroll indicator's thumb stands at the bottom of its track.
bool scrollThumbAtBottom();
// Writes the four levels of the audio-meter share (python3 ctypes, the share ui made);
// false when that failed.
bool writeMeterShare(int32_t a0, int32_t a1, int32_t b0, int32_t b1);

// Turns the main knob one step at a time until the focus is on that main-menu button
// (a turn before ui's first poll only sets where the knob stands); false after ten.
bool turnUntil(qntest::PanelDriver& panel, int button);

// A message 15 item.
std::string ulongItem(uint32_t id, uint32_t value);
std::string slongItem(uint32_t id, int32_t value);

class UiUnit {
 public:
  static constexpr int kUiType = 3;
  static constexpr const char* kOut = "/var/log/ui.out";

  explicit UiUnit(const UiOptions& options = {});
  ~UiUnit();

  // ui's standard output so far.
  std::string output();
  bool outputHas(const std::string& text, std::chrono::milliseconds deadline = 5s);
  // Variables for ui as message 15 (through the core's relay to type 3).
  bool variables(const std::string& items);
  // A message {code, body} to ui through the core's relay.
  bool toUi(uint32_t code, const std::string& body);
  // Once a key click is in the action log: ui polls the panel (the speaker setting of
  // storage's record clicks).
  bool firstPoll();
  // Waits until check holds, answering the driver's keep-alives meanwhile.
  bool until(const std::string& what, const std::function<bool()>& check,
             std::chrono::milliseconds deadline = 5s);

  qntest::CoreUnit unit;
  std::unique_ptr<qntest::Program> storage;
  std::unique_ptr<qntest::StandIn> daemon;
  std::unique_ptr<qntest::Program> hardware;
  std::unique_ptr<qntest::Program> ui;
  std::unique_ptr<qntest::UnitDriver> shell;
  std::unique_ptr<qntest::PanelDriver> panel;
};

// Starts ui on the root with the arguments (and the environment) and its output there.
std::unique_ptr<qntest::Program> startUi(const qntest::UnitRoot& root,
                                         const std::vector<std::string>& environment = {},
                                         const std::vector<std::string>& args = {
                                             "-log", "conso", "-logudp", "127.0.0.1"});

// The grey level of every pixel of the panel, row by row from the top (what the OLED
// shows).
std::vector<int> panelPicture();
// Pixels where the panel and the shared frame buffer that ui draws into differ; -1 when
// no ui holds the frame buffer. When frame is given, it receives the frame buffer's
// pixels.
int frameMismatches(std::vector<uint32_t>* frame = nullptr);

// Where text drawn in the ui font of that name at grey level 15 stands out in a
// 256 x 64 picture: lit where the text is, 0 elsewhere, trimmed to its lit box.
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> lit;  // row after row
  bool operator==(const Ink&) const = default;
};
Ink inkOfText(const std::string& font, const std::string& text, int letterSpacing);
// The box of the panel's pixels at the ink's grey level inside the rectangle, as Ink.
Ink inkOfPanel(int x, int y, int w, int h, int level = 15);
// The panel of this process's board shows the text on one line in that font and letter
// spacing somewhere: the glyphs' pixels all of one grey level, and no other pixel of the
// text's box of that level (light text on a dark ground or dark text on a light one). A
// text drawn over another, or cut by its box, is not shown.
bool textShown(const std::string& text, const char* font = "F9x5m", int spacing = 1);

}  // namespace uitest
