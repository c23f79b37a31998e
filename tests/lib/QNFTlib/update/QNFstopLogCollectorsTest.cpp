#include <algorithm>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/update/QNFstopLogCollectors.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace {

namespace fs = std::filesystem;

// A copy of sleep at the path, started; its pid.
pid_t startSleeper(const fs::path& path) {
  fs::create_directories(path.parent_path());
  fs::copy_file("/usr/bin/sleep", path, fs::copy_options::overwrite_existing);
  return qntest::spawn({path.string(), "60"}, nullptr, true);
}

// The wait status of a child that ends within the grace, or -1 while it runs.
int endedStatus(pid_t pid, int graceMs) {
  for (int waited = 0; waited <= graceMs; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    usleep(10000);  // polling a child's end
  }
  return -1;
}

bool logged(const std::vector<std::string>& actions, const std::string& line) {
  return std::find(actions.begin(), actions.end(), line) != actions.end();
}

TEST(LogCollectorStop, KillsOnlyTheCollectorsOfTheInstalledSoftware) {
  qntest::UnitRoot root;
  const fs::path outside = fs::path(root.path()).string() + "-outside";
  struct Case {
    std::string path;
    bool killed;
  };
  const std::vector<Case> cases = {
      {root.real("/flash/dovuvez/current/bin/logger"), true},
      {root.real("/flash/alt/current/bin/tracestore"), true},
      {root.real("/flash/dovuvez/bin/logger"), false},
      {root.real("/flash/dovuvez/current/bin/loggerd"), false},
      {root.real("/flash/dovuvez/current/bin/Logger"), false},
      // Not this unit's: the simulated board refuses the signal.
      {(outside / "current/bin/logger").string(), false},
  };
  std::vector<pid_t> pids;
  for (const Case& c : cases) {
    pids.push_back(startSleeper(c.path));
    ASSERT_GT(pids.back(), 0) << c.path;
  }
  QNFstopLogCollectors();
  const std::vector<std::string> actions = root.actions();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    const std::string pid = std::to_string(pids[i]);
    if (cases[i].killed) {
      const int status = endedStatus(pids[i], 5000);
      ASSERT_NE(-1, status);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      EXPECT_TRUE(logged(actions, "kill 9 " + pid + " " + cases[i].path));
    } else {
      EXPECT_EQ(-1, endedStatus(pids[i], 50));
      kill(pids[i], SIGKILL);
      waitpid(pids[i], nullptr, 0);
    }
  }
  EXPECT_TRUE(
      logged(actions, "kill 9 " + std::to_string(pids.back()) + " refused " + cases.back().path));
  // Of this test's processes only the two collectors and the refused stranger were
  // signalled (collectors of other tests running at the same time are refused too).
  EXPECT_EQ(3, std::count_if(actions.begin(), actions.end(), [&](const std::string& a) {
              for (pid_t p : pids) {
                if (a.rfind("kill 9 " + std::to_string(p) + " ", 0) == 0) return true;
              }
              return false;
            }));
  fs::remove_all(outside);
}

}  // namespace
