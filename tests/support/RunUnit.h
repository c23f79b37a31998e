// The whole unit as the run command starts it (scripts/run.sh, from the programs this
// build installs into the root's software folder), in a network and IPC namespace of its
// own, on a fresh unit root, with the stand-ins of the outside world: the audio-routing
// daemon before the run command, codec and netkeeper once the hub is up (the tests' own,
// which take commands; or the run command's, see runCommandStandIns). Not a test: the
// tools' scenarios build on it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/CoreUnit.h"
#include "support/StandIn.h"
#include "support/UnitNamespace.h"
#include "support/UnitRoot.h"

namespace qntest {

class RunUnit {
 public:
  // The programs of the run command in their start order.
  static const std::vector<std::string>& programs();

  RunUnit();
  ~RunUnit();

  // Starts the unit; false (with the reason in failure()) when the run command did not
  // say it runs, or a stand-in did not get ready, within the deadline.
  bool start(std::chrono::milliseconds deadline = std::chrono::seconds(90));
  const std::string& failure() const { return failure_; }
  // What the run command printed so far.
  std::string output() const;
  // The installed copy of a program (its real path).
  std::string installed(const std::string& program) const;
  // The pid the run command reported for a program, -1 when it did not.
  pid_t pidOf(const std::string& program) const;
  // Stops the unit as Ctrl-C does: the run command's exit status, -1 when it overran.
  // Whatever it left running afterwards is killed.
  int stop(std::chrono::milliseconds deadline = std::chrono::seconds(40));
  // Waits for the run command to end by itself (the unit shut down): its exit status, -1
  // when it overran (then it is killed, with what it left running).
  int waitEnd(std::chrono::milliseconds deadline);
  // Runs a program inside the unit's namespace with its output in outputFile: its pid.
  pid_t spawnInside(const std::vector<std::string>& argv, const std::string& outputFile);
  // One `shell -cmd <line>` of the installed shell inside the namespace: what it printed
  // (its status in status).
  std::string shell(const std::string& line, int* status = nullptr);

  UnitRoot& root() { return root_; }
  UnitNamespace& space() { return space_; }
  // The codec stand-in once start() brought it up (a call's far side reaches the call
  // engine through it).
  StandIn& codec() { return *codec_; }
  // The codec texts the codec stand-in reports to the call engine (its --text
  // arguments); set before start(). None: the call engine finds no common codec.
  std::vector<std::string> codecTexts;
  // Set before start(): the run command starts its own stand-ins of the routing daemon
  // and the network keeper (which take no commands; netkeeper() stays null), as a user's
  // run has them, instead of the tests' ones.
  bool runCommandStandIns = false;

  // Stops the unit as Ctrl-C does and starts it again on the same root, with what the
  // first run left there (settings, logs, flash): as start(). The stand-ins start afresh;
  // the run command's output and each stand-in's record of the run before are kept as
  // /tmp/<name>.<run> (run.out.1, netkeeper.jsonl.1 after the first restart).
  bool restart(std::chrono::milliseconds deadline = std::chrono::seconds(90));
  // The network configurator's stand-in of the current run (null before start()).
  StandIn* netkeeper() { return netkeeper_.get(); }

 private:
  void endLeftovers();

  UnitRoot root_;
  UnitNamespace space_;
  std::unique_ptr<Program> run_;
  std::unique_ptr<StandIn> tessline_, codec_, netkeeper_;
  std::string failure_;
  int shells_ = 0;
  int runs_ = 0;
};

}  // namespace qntest
