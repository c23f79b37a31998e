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

// The analog test's sweep plays and records in real time; under the suite's system-call
// tracer the stand-in card's period cannot be kept (underruns without end), so the runs
// that need the sweep are left to the builds without a tracer.
#define QN_SKIP_SWEEP_UNDER_TRACER() \
  if (qntest::tracedItself()) GTEST_SKIP() << "the sweep cannot keep its pace under a tracer"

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

  // A network port of the unit, a veth pair in the test's network namespace (the unit's
  // side up) whose far end is up when farUp is set: the port's cable.
  static bool plugEthernet(const std::string& port, bool farUp);
  // Brings the far end of a port's cable up or down.
  static bool farEnd(const std::string& port, bool up);

  qntest::UnitRoot& root() { return root_; }
  qntest::PanelDriver& panel() { return panel_; }

 private:
  qntest::UnitRoot root_;
  std::string outputFile_;
  qntest::PanelDriver panel_;
  std::unique_ptr<qntest::Program> program_;
};
