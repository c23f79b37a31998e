// One unit for a run of proofrun: a fresh unit root with its console file, the simulated
// board configured as the test says, the program started on it with its standard
// output in a file, and an operator's hands on the panel (each state held long enough
// for the test's 100 ms key poll).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/PanelDriver.h"
#include "support/UnitRoot.h"

class ProofrunUnit {
 public:
  static constexpr std::chrono::milliseconds kHold{250};

  explicit ProofrunUnit(const platform::SimPanelConfig& config = {}, bool console = true);
  ~ProofrunUnit();

  void start(const std::vector<std::string>& args);
  // The exit status within the deadline, -1 when it still ran (then it is killed).
  int wait(std::chrono::milliseconds deadline);
  std::string output() const;
  std::vector<std::string> lines() const;
  // The output holds the line.
  bool hasLine(const std::string& line) const;
  ::testing::AssertionResult waitForLine(
      const std::string& line, std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // The tests have started: the table's parallel-port row is out, whatever its status (a
  // test thread may change its row before the runner prints the table for the first time).
  ::testing::AssertionResult waitForTable(
      std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // The beeper's tones so far: the action log's "beeper tone ..." lines.
  std::vector<std::string> tones() const;
  // The time of a tone line, in ms on the monotonic clock.
  static double toneTime(const std::string& line);

  qntest::UnitRoot& root() { return root_; }
  qntest::PanelDriver& panel() { return panel_; }

 private:
  qntest::UnitRoot root_;
  std::string outputFile_;
  qntest::PanelDriver panel_;
  std::unique_ptr<qntest::Program> program_;
};
