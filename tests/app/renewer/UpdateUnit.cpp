/*
 * Prepares a simulated unit, runs the update sequence on it and reads the outcome back from the
 * console text, the root's action log and the files. The constructor does all the preparation and
 * sets ready last, so a test has to check ready before it calls run(). The hooks point into the
 * object itself, which therefore has to stay where it was built.
 */
#include "UpdateUnit.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "QNFTlib/thread/QNFptRegistry.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/UnitLayout.h"
#include "support/UpdateArchive.h"

namespace renewertest {

const std::vector<std::pair<std::string, std::string>> kConfigFiles = {
    {"dovuvez.conf", "DEVNAME Studio 1\n"},
    {"interfaces", "auto eth0\niface eth0 inet dhcp\n"},
    {"buddies.conf", "studio two\n"}};

UpdateUnit::UpdateUnit() {
  QNFptinit("PT-Main");
  const qntest::UpdateArchive& made = qntest::updateArchive();
  // Leaving here keeps ready false and the hooks unset.
  if (made.image.empty() || !qntest::layOutUnit(root)) return;
  std::filesystem::copy_file(made.archive, root.real(kArchive));
  for (const auto& [name, content] : kConfigFiles) root.writeFile("/flash/conf/" + name, content);
  platform::SimPanel::configure({});
  hooks.wait = [this](int64_t us) {
    waited += us;
    ++waits;
  };
  hooks.enginePause = [this](int64_t us) { paused += us; };
  hooks.console = &console;
  hooks.displayUpdates = &displayUpdates;
  ready = true;
}

int UpdateUnit::run(uint32_t mode, const char* archive) {
  return runUpdateSequence(archive, "Studio 1", mode, hooks);
}

std::vector<std::string> UpdateUnit::lines() const {
  std::vector<std::string> all;
  std::istringstream text(console.text());
  // A last line without a newline still counts, and an empty console gives no lines.
  for (std::string line; std::getline(text, line);) all.push_back(line);
  return all;
}

int UpdateUnit::restarts() const {
  int n = 0;
  for (const std::string& a : root.actions()) {
    if (a == "shutdown -r now" || a == "reboot") ++n;
  }
  return n;
}

bool UpdateUnit::archiveThere(const char* archive) const {
  return std::filesystem::exists(root.real(archive));
}

}  // namespace renewertest
