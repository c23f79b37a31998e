/*
 * Starts the program with its output going to a file, and learns what it printed by reading that
 * file afresh on every query. The waitFor methods repeat such a query until it holds or the
 * deadline passes, and attach the whole output to a failure. start has to come before wait, which
 * uses the program it created.
 */
#include "ProofrunUnit.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "support/Wait.h"

ProofrunUnit::ProofrunUnit(const platform::SimPanelConfig& config, bool console)
    : outputFile_(root_.real("/tmp/proofrun.out")), panel_(root_.path(), "proofrun", kHold) {
  platform::SimPanel::configure(config);
  if (console) root_.writeFile("/dev/console", "");
}

// The program goes first, while the unit root and the panel driver still exist.
ProofrunUnit::~ProofrunUnit() { program_.reset(); }

void ProofrunUnit::start(const std::vector<std::string>& args) {
  program_ = std::make_unique<qntest::Program>(qntest::programPath("proofrun"), args, outputFile_);
}

int ProofrunUnit::wait(std::chrono::milliseconds deadline) { return program_->wait(deadline); }

std::string ProofrunUnit::output() const {
  std::ifstream in(outputFile_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ProofrunUnit::lines() const {
  std::vector<std::string> all;
  std::istringstream in(output());
  // A last line still without its newline is returned too.
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

bool ProofrunUnit::hasLine(const std::string& line) const {
  for (const std::string& l : lines()) {
    // Whole lines are compared, so a trailing blank matters.
    if (l == line) return true;
  }
  return false;
}

::testing::AssertionResult ProofrunUnit::waitForLine(const std::string& line,
                                                     std::chrono::milliseconds deadline) {
  ::testing::AssertionResult result = qntest::waitUntil(
      "the line \"" + line + "\"", [&] { return hasLine(line); }, deadline);
  if (!result) result << "\noutput:\n" << output();
  return result;
}

::testing::AssertionResult ProofrunUnit::waitForTable(std::chrono::milliseconds deadline) {
  const auto printed = [&] {
    for (const std::string& l : lines()) {
      if (l.rfind("Parallel port: ", 0) == 0) return true;
    }
    return false;
  };
  ::testing::AssertionResult result = qntest::waitUntil("the table", printed, deadline);
  if (!result) result << "\noutput:\n" << output();
  return result;
}

namespace {

bool ip(const std::vector<std::string>& words) {
  std::vector<std::string> argv = {"ip"};
  argv.insert(argv.end(), words.begin(), words.end());
  // Starts as a failure, so that a status never filled in does not read as success.
  int status = -1;
  qntest::commandOutput(argv, &status, {}, true);
  return status == 0;
}

}  // namespace

bool ProofrunUnit::plugEthernet(const std::string& port, bool farUp) {
  // The pair has to exist before an end can be set, and the first failing command stops the rest.
  // Linux allows 15 characters in an interface name, which leaves 11 for port beside "-far".
  return ip({"link", "add", port, "type", "veth", "peer", "name", port + "-far"}) &&
         ip({"link", "set", port, "up"}) && (!farUp || farEnd(port, true));
}

bool ProofrunUnit::farEnd(const std::string& port, bool up) {
  return ip({"link", "set", port + "-far", up ? "up" : "down"});
}

std::vector<std::string> ProofrunUnit::tones() const {
  std::vector<std::string> found;
  for (const std::string& a : root_.actions()) {
    if (a.rfind("beeper tone ", 0) == 0) found.push_back(a);
  }
  return found;
}

double ProofrunUnit::toneTime(const std::string& line) {
  // A line ending in " at 1234.5" gives 1234.5; one without the mark gives -1.
  const size_t at = line.rfind(" at ");
  return at == std::string::npos ? -1 : std::stod(line.substr(at + 4));
}
