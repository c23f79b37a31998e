#include "PanelScenario.h"

#include <functional>

#include "platform/board/Board.h"
#include "platform/portio/sim/SimPortIO.h"
#include "support/Wait.h"

namespace qntest::panel {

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

bool PanelUnit::start(std::chrono::milliseconds deadline) {
  if (!unit.start(deadline)) return false;
  for (int i = 0; i < 50; ++i) {
    panel.click(0);
    if (waitUntil(
            "a key click",
            [&] { return uitest::actionCount(unit.root(), "beeper tone 1000 Hz 20 ms") > 0; },
            300ms))
      return true;
  }
  return false;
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

}  // namespace qntest::panel
