// Runs one scenario of a script of the web unit's tests (beside this file) with its
// arguments, by python3 or another interpreter: the script's exit status is 0 when its checks held,
// and its output goes into the failure message with html's. The hub's log lines are taken
// meanwhile, so that none is lost to a full socket.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {

inline void runUnitScript(WebUnit& unit, const std::string& script,
                          const std::vector<std::string>& args, std::chrono::seconds deadline,
                          const std::string& interpreter = "python3") {
  std::string output = "/var/log/" + script + "_" + (args.empty() ? "" : args[0]) + ".txt";
  std::replace(output.begin() + 9, output.end(), '/', '_');
  std::vector<std::string> argv = {interpreter, QN_SOURCE_DIR "/tests/app/html/unit/" + script};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = spawn(argv, unit.root().real(output).c_str(), true);
  ASSERT_GT(pid, 0);
  int status = -1;
  const bool ended = waitUntil(
      "the scenario's end",
      [&] {
        (void)unit.log().drain();
        return waitpid(pid, &status, WNOHANG) == pid;
      },
      deadline, std::chrono::milliseconds(50));
  if (!ended) {
    (void)kill(pid, SIGKILL);
    (void)waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << unit.root().readFile(output) << unit.htmlOut();
}

}  // namespace qntest
