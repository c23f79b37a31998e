// Programs of the unit itself, started on the simulated board: they really run, detached,
// with the unit's variables; a file that is no program of the unit is only recorded.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/command/CommandRunner.h"
#include "support/UnitRoot.h"

namespace {

namespace fs = std::filesystem;

// The first test follows this script by its traces: both echo lines go to the log compared at the
// end, tmp/ready shows it is running, and the loop keeps it alive until tmp/go exists. Exit status
// 4 can't be mistaken for the 0 of a successful start.
constexpr const char* kProgram =
    "#!/bin/sh\n"
    "echo \"args:$*\"\n"
    "echo \"root:$ORVANE_ROOT board:$ORVANE_BOARD\"\n"
    "echo ready > \"$ORVANE_ROOT/tmp/ready\"\n"
    "while [ ! -e \"$ORVANE_ROOT/tmp/go\" ]; do sleep 0.02; done\n"
    "exit 4\n";

// The condition is checked before the clock, so one that already holds succeeds even with a zero
// deadline; false means it was still unmet when the time ran out.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto limit = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // polling a file
  }
  return true;
}

std::vector<std::string> startsOf(const std::vector<std::string>& actions) {
  std::vector<std::string> starts;
  // A backward search from position 0 can match only at the start, so this is a prefix test:
  // "started 812 /tmp/helper" is kept, "/tmp/helper started" is not.
  std::copy_if(actions.begin(), actions.end(), std::back_inserter(starts),
               [](const std::string& a) { return a.rfind("started ", 0) == 0; });
  return starts;
}

TEST(SimUnitProgram, RunsDetachedWithTheUnitsVariablesAndRecordsItsId) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/helper", kProgram);
  fs::permissions(root.real("/tmp/helper"), fs::perms::owner_all);
  // The callback refers to this promise, so it must still exist when the program ends; a promise
  // takes one value, so a second onExit would throw.
  std::promise<platform::CommandResult> ended;
  platform::CommandOptions options;
  options.wait = false;
  options.onExit = [&ended](const platform::CommandResult& r) { ended.set_value(r); };
  const platform::CommandResult r =
      platform::runCommand({"/tmp/../tmp/helper", "an archive", "unit;name", "15"}, options);
  // Zero here tells of the start alone, since the script is still held in its loop.
  ASSERT_EQ(0, r.status);
  ASSERT_GT(r.pid, 0);
  EXPECT_FALSE(r.recorded);
  ASSERT_TRUE(
      waitUntil([&] { return fs::exists(root.real("/tmp/ready")); }, std::chrono::seconds(10)));
  // A session of its own: the end of whoever started it does not take it along.
  EXPECT_EQ(r.pid, getsid(r.pid));
  const std::vector<std::string> actions = root.actions();
  // The request is recorded as given, with its /../, while the start line below carries the
  // resolved path.
  EXPECT_NE(actions.end(), std::find(actions.begin(), actions.end(),
                                     "/tmp/../tmp/helper an archive unit;name 15"));
  EXPECT_EQ(std::vector<std::string>{"started " + std::to_string(r.pid) + " /tmp/helper"},
            startsOf(actions));
  root.writeFile("/tmp/go", "");
  std::future<platform::CommandResult> end = ended.get_future();
  ASSERT_EQ(std::future_status::ready, end.wait_for(std::chrono::seconds(10)));
  EXPECT_EQ(4, end.get().status);
  EXPECT_EQ(
      "args:an archive unit;name 15\nroot:" + root.path() + " board:" +
          (getenv("ORVANE_BOARD") != nullptr && *getenv("ORVANE_BOARD") ? getenv("ORVANE_BOARD")
                                                                        : "sim") +
          "\n",
      root.readFile("/var/log/helper.out"));
}

TEST(SimUnitProgram, WhatIsNoProgramOfTheUnitIsOnlyRecorded) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/plain", kProgram);  // not executable
  // The link lies in the unit's tmp but leads to an executable outside its root; had it run,
  // tmp/touched would exist.
  fs::create_symlink("/usr/bin/touch", root.real("/tmp/machine"));
  fs::create_directories(root.real("/tmp/folder"));
  // With the execute bit set, a folder would pass a check of permissions alone.
  fs::permissions(root.real("/tmp/folder"), fs::perms::owner_all);
  for (const std::string program : {"/tmp/plain", "/tmp/machine", "/tmp/folder", "/tmp/none"}) {
    SCOPED_TRACE(program);
    platform::CommandOptions options;
    options.wait = false;
    const platform::CommandResult r =
        platform::runCommand({program, root.real("/tmp/touched")}, options);
    EXPECT_TRUE(r.recorded);
    EXPECT_EQ(0, r.status);
  }
  EXPECT_EQ(std::vector<std::string>{}, startsOf(root.actions()));
  EXPECT_FALSE(fs::exists(root.real("/tmp/touched")));
  EXPECT_FALSE(fs::exists(root.real("/var/log/plain.out")));
}

}  // namespace
