#include "PanelScenario.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "graphics/GRCbuiltinFonts.h"
#include "graphics/GRCdisplay.h"
#include "graphics/GRCfont.h"
#include "graphics/GRCfontlib.h"
#include "graphics/GRCtext.h"
#include "platform/board/Board.h"
#include "platform/portio/sim/SimPanel.h"
#include "platform/portio/sim/SimPortIO.h"
#include "support/Wait.h"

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

bool PanelUnit::restart(std::chrono::milliseconds deadline) {
  return unit.restart(deadline) && pollsThePanel(*this);
}

bool textShown(const std::string& text, const char* font, int spacing) {
  GRCfont face;
  face.setData(grcBuiltinFontLibrary().findByName(font));
  GRCtext label;
  label.setFont(&face, 0);
  label.setColors(15, 0, 0);
  label.setLetterSpacing(static_cast<uint16_t>(spacing));
  label.setText(text.c_str());
  const GRCpoint extent = label.measure(text.c_str(), true, nullptr, 0);
  if (face.height() == 0 || extent.x <= 0 || extent.y <= 0) return false;
  GRCdisplay canvas(extent);
  canvas.clear(0);
  label.place(GRCpoint(0, 0), extent, 0, 0);
  canvas.draw(label);
  // The glyphs' box: the text's first to last lit column and row.
  int left = extent.x, right = -1, top = extent.y, bottom = -1;
  for (int y = 0; y < extent.y; ++y) {
    for (int x = 0; x < extent.x; ++x) {
      if (canvas.getPixel(GRCpoint(x, y)) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return false;
  const int w = right - left + 1, h = bottom - top + 1;
  std::vector<bool> glyph(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      glyph[static_cast<size_t>(y * w + x)] = canvas.getPixel(GRCpoint(left + x, top + y)) != 0;
  size_t firstLit = 0;
  while (!glyph[firstLit]) ++firstLit;
  const int litX = static_cast<int>(firstLit) % w, litY = static_cast<int>(firstLit) / w;
  // The panel once, then every place the box fits.
  constexpr int kW = platform::SimPanel::kWidth, kH = platform::SimPanel::kHeight;
  std::vector<int> panel(static_cast<size_t>(kW * kH));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      panel[static_cast<size_t>(y * kW + x)] = platform::SimPanel::pixel(x, y);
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
