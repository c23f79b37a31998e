#include "PanelScenario.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <vector>

#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCfontlib.h"
#include "graphics/GRCtext.h"
#include "platform/board/Board.h"
#include "platform/portio/sim/SimPanel.h"
#include "platform/portio/sim/SimPortIO.h"
#include "support/Wait.h"
#include "support/WebClient.h"
#include "widgets/GRCuiFonts.h"

namespace qntest::panel {

bool pollsThePanel(PanelUnit& u);

namespace {

void boardAt(const std::string& root) {
  platform::setUnitRoot(root);
  platform::simPortIO().reset();
}

std::string tail(const std::string& text, size_t bytes) {
  return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

}  // namespace

PanelUnit::PanelUnit(const std::string& name)
    : panel(unit.root().path(), name), previousRoot_(platform::unitRoot()) {
  boardAt(unit.root().path());
  // The unit's console, where ui's key clicks go (the simulated board records them in its
  // action log).
  unit.root().writeFile("/dev/console", "");
}

PanelUnit::~PanelUnit() { boardAt(previousRoot_); }

// Until a key click of the keypad's 0 reaches the action log after the clicks it held
// already.
bool pollsThePanel(PanelUnit& u) {
  const int before = uitest::actionCount(u.unit.root(), "beeper tone 1000 Hz 20 ms");
  for (int i = 0; i < 50; ++i) {
    u.panel.click(0);
    if (waitUntil(
            "a key click",
            [&] {
              return uitest::actionCount(u.unit.root(), "beeper tone 1000 Hz 20 ms") > before;
            },
            300ms))
      return true;
  }
  return false;
}

bool PanelUnit::start(std::chrono::milliseconds deadline) {
  return unit.start(deadline) && pollsThePanel(*this);
}

bool PanelUnit::shows(const std::string& screen, const std::function<bool()>& check,
                      std::chrono::milliseconds deadline) {
  if (!waitUntil(screen, check, deadline)) return false;
  panel.keepScreen(screen);
  return true;
}

std::string PanelUnit::report() {
  return panel.report() + "\nrun command:\n" + tail(unit.output(), 3000) + "\nui:\n" +
         tail(unit.root().readFile("/var/log/ui.out"), 3000) +
         (unit.failure().empty() ? "" : "\nfailure: " + unit.failure());
}

// The web interface and the front panel together.

WebAnswer webGet(PanelUnit& u, const std::string& path) {
  UnitNamespace::Scope inside(u.unit.space());
  const Reply reply = curl(path, {"-u", "admin:"}, 10);
  return {reply.code, reply.body};
}

std::string selectedOption(const std::string& page, const std::string& select) {
  const size_t start = page.find("<select name=\"" + select + "\"");
  if (start == std::string::npos) return "";
  const size_t end = page.find("</select>", start);
  const std::string options = page.substr(start, end == std::string::npos ? end : end - start);
  std::smatch found;
  if (!std::regex_search(options, found, std::regex("<option value=\"([^\"]*)\" selected")))
    return "";
  return found[1];
}

bool turnAndSee(PanelUnit& u, int steps, std::chrono::milliseconds deadline) {
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
    const std::vector<int> before = uitest::panelPicture();
    u.panel.turnMain(steps < 0 ? -1 : 1);
    if (!waitUntil(
            "the panel to change", [&] { return uitest::panelPicture() != before; }, deadline))
      return false;
  }
  return true;
}

namespace {

constexpr int kKnobPress = 14;
constexpr int kEsc = 15;

// Uses a key and waits until the panel changed.
bool clickAndSee(PanelUnit& u, int code, std::chrono::milliseconds deadline = 15s) {
  const std::vector<int> before = uitest::panelPicture();
  u.panel.click(code);
  return waitUntil(
      "the panel to change", [&] { return uitest::panelPicture() != before; }, deadline);
}

}  // namespace

bool openSetupMenu(PanelUnit& u, const std::string& prefix) {
  if (!uitest::turnUntil(u.panel, uitest::kSetup)) return false;
  u.panel.click(kKnobPress);
  if (!waitUntil(
          "the wizard or the setup menu",
          [] { return uitest::wizardWelcomeShown() || uitest::setupMenuShown(); }, 15s))
    return false;
  if (uitest::wizardWelcomeShown()) {
    u.panel.keepScreen(prefix + "wizard");
    u.panel.click(kEsc);
    if (!u.shows(prefix + "main-menu-after-wizard", uitest::mainMenuShown)) return false;
    if (!uitest::turnUntil(u.panel, uitest::kSetup)) return false;
    u.panel.click(kKnobPress);
  }
  return u.shows(prefix + "setup-menu", uitest::setupMenuShown);
}

bool chooseOnSystemPage(PanelUnit& u, const std::vector<std::pair<int, int>>& choices,
                        const std::string& prefix) {
  if (!openSetupMenu(u, prefix)) return false;
  // The streaming interface, Network, Audio Codec, then System.
  if (!turnAndSee(u, 3) || !clickAndSee(u, kKnobPress)) return false;
  u.panel.keepScreen(prefix + "system-page");
  int row = 0;  // the page opens with its first row focused
  for (const auto& [target, setting] : choices) {
    const std::string at = prefix + "system-row-" + std::to_string(target);
    if (target < row || !turnAndSee(u, target - row)) return false;
    row = target;
    u.panel.keepScreen(at);
    if (!clickAndSee(u, kKnobPress)) return false;  // the selector opens for editing
    u.panel.keepScreen(at + "-editing");
    // Down to the first item (the selectors stop at their ends), then up to the setting.
    for (int i = 0; i < 4; ++i) u.panel.turnMain(-1);
    if (!turnAndSee(u, setting)) return false;
    u.panel.keepScreen(at + "-chosen");
    if (!clickAndSee(u, kKnobPress)) return false;  // committed
    u.panel.keepScreen(at + "-set");
  }
  u.panel.click(kEsc);
  if (!u.shows(prefix + "setup-menu-again", uitest::setupMenuShown)) return false;
  u.panel.click(kEsc);
  return u.shows(prefix + "main-menu-again", uitest::mainMenuShown);
}

bool setDimTimeoutOnPanel(PanelUnit& u, int setting, const std::string& prefix) {
  return chooseOnSystemPage(u, {{kSystemDimTimeout, setting}}, prefix);
}

namespace {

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

Ink inkOfPanel(int x, int y, int w, int h, int level) {
  return trimmed([&](int px, int py) { return platform::SimPanel::pixel(px, py) == level; }, x, y,
                 w, h);
}

std::vector<std::pair<int, int>> litBands(int x, int y, int w, int h, int level) {
  std::vector<std::pair<int, int>> bands;
  for (int row = y; row < y + h; ++row) {
    bool lit = false;
    for (int column = x; column < x + w && !lit; ++column)
      lit = platform::SimPanel::pixel(column, row) == level;
    if (!lit) continue;
    if (!bands.empty() && bands.back().second == row - 1)
      bands.back().second = row;
    else
      bands.emplace_back(row, row);
  }
  return bands;
}

bool PanelUnit::restart(std::chrono::milliseconds deadline) {
  return unit.restart(deadline) && pollsThePanel(*this);
}

bool textShown(const std::string& text, const char* font, int spacing) {
  const Ink drawn = inkOfText(font, text, spacing);
  if (drawn.lit.empty()) return false;
  const int w = drawn.width, h = drawn.height;
  const std::vector<bool>& glyph = drawn.lit;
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

}  // namespace qntest::panel
