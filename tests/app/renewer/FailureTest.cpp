// Failures of the sequence as one table: the failing step's status, the result, no
// restart recorded and the archive kept, whatever the mode asked for; the waits of
// steps 1 and 9 on the test's clock; and a restart that fails.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTnetErrors.h"
#include "UpdateUnit.h"
#include "platform/command/CommandRunner.h"
#include "platform/mount/MountControl.h"
#include "platform/mount/sim/SimMountControl.h"
#include "platform/system/SystemControl.h"
#include "support/CoreUnit.h"
#include "support/HeldPort.h"
#include "support/UpdateArchive.h"

namespace {

using renewertest::kArchive;
using renewertest::UpdateUnit;

// Replaces the archive by one with this version text and the made image.
void repack(UpdateUnit& unit, const std::string& versionText, const std::string& image = {}) {
  // Without an image argument the unit's own made image is packed, so a row can change the version
  // text alone.
  ASSERT_TRUE(qntest::packUpdateArchive(unit.root.real(kArchive), versionText,
                                        image.empty() ? qntest::updateArchive().image : image));
}

// One row of the table. arrange gets the unit once it is ready and before the run, and either
// damages it at once or sets a hook that does so in the middle of the run.
struct FailureCase {
  const char* name;
  std::function<void(UpdateUnit&)> arrange;
  const char* step;    // the last step's name
  const char* status;  // its status
  int result;
};

const FailureCase kFailures[] = {
    {"AnotherProduct",
     [](UpdateUnit& u) { repack(u, qntest::updateVersionText("Sondra", "fullimage")); },
     "Determine update type:", "Incorrect product: Sondra", -1},
    {"APartitionImage",
     [](UpdateUnit& u) { repack(u, qntest::updateVersionText("Orvane", "partition")); },
     "Determine update type:", "Incorrect type: 1", -1},
    {"AnArchiveCutShort",
     [](UpdateUnit& u) {
       // Keeps the first half of the bytes, so the compressed stream ends early; the version step
       // already reports it, before the image is judged.
       std::filesystem::resize_file(u.root.real(kArchive),
                                    std::filesystem::file_size(u.root.real(kArchive)) / 2);
     },
     "Determine update version:", " (-5844)", -5844},
    {"NothingMounted", [](UpdateUnit& u) { u.root.writeFile("/etc/mtab", ""); },
     "Examine flash configuration:", " (-5825)", -5825},
    {"ABusyMount",
     [](UpdateUnit& u) { u.root.writeFile(platform::kSimBusyMountsPath, "/flash/conf\n"); },
     "Unmount flash memory:", " (-8146)", -8146},
    {"AnImageWithoutPartitionTable",
     [](UpdateUnit& u) {
       const std::string blank = u.root.real("/tmp/blank.img");
       std::ofstream(blank).close();
       // Growing the empty file fills it with zero bytes: 64 << 20 gives 67108864 bytes of image
       // without a partition table.
       std::filesystem::resize_file(blank, 64ll << 20);
       repack(u, qntest::updateVersionText("Orvane", "fullimage"), blank);
     },
     "Determine update type:", "Partitions 1-4 are not present in the image", -1},
    {"NoBackupAtTheRestore",
     [](UpdateUnit& u) {
       // The folder goes only when the restore is about to begin, so the steps before it run
       // undisturbed. The hook refers to the unit that holds it, so the reference stays valid for
       // the whole run.
       u.hooks.beforeStep = [&u](const char* step) {
         if (std::string(step) == "Restore configuration data:")
           std::filesystem::remove_all(u.root.real("/tmp/confbak"));
       };
     },
     "Restore configuration data:", " (-5827)", -5827},
    {"TheAlternateBankNotMounted",
     [](UpdateUnit& u) {
       u.hooks.beforeStep = [](const char* step) {
         if (std::string(step) == "Write version info file:") {
           // A failed ASSERT leaves only this lambda and marks the test as failed; the run itself
           // goes on.
           ASSERT_EQ(platform::mountControl().umount("/flash/alt"), 0);
         }
       };
     },
     "Write version info file:", " (-5838)", -5838},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SequenceFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SequenceFailures, TheStepShowsWhyAndNothingRestartsOrGoes) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  UpdateUnit unit;
  ASSERT_TRUE(unit.ready);
  GetParam().arrange(unit);
  EXPECT_EQ(unit.run(15), GetParam().result) << unit.console.text();
  // back() on an empty vector is undefined, so the test stops here when the run printed nothing.
  ASSERT_FALSE(unit.lines().empty());
  // A status that is only a code begins with a blank of its own, so the expected line has two:
  // "Determine update version:  (-5844)".
  EXPECT_EQ(unit.lines().back(), std::string(GetParam().step) + " " + GetParam().status);
  EXPECT_EQ(unit.restarts(), 0);
  EXPECT_TRUE(unit.archiveThere());
}

// The row names become part of the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, SequenceFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SequenceWaits, PartitionsThatComeLateOrNeverTakeNoRealTime) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  for (const bool comes : {true, false}) {
    SCOPED_TRACE(comes ? "after 3 s" : "never");
    UpdateUnit unit;
    ASSERT_TRUE(unit.ready);
    const std::string sda6 = unit.root.real("/dev/sda6");
    const std::string kept = unit.root.real("/tmp/sda6");
    int passes = 0;
    // The partition's node is moved away just before the step that looks for it, and kept so that
    // it can be put back.
    unit.hooks.beforeStep = [&](const char* step) {
      if (std::string(step) == "Analyze partitions:") std::filesystem::rename(sda6, kept);
    };
    // Replaces the real wait: the time is added up but nobody sleeps. Only the waits of 100 ms
    // count as passes of this step; other waits of the run just add to the sum.
    unit.hooks.wait = [&](int64_t us) {
      unit.waited += us;
      if (us != 100'000) return;
      ++passes;
      // The node returns during the 30th wait, 30 x 100 ms = 3 s, so the next look finds it and no
      // 31st wait follows.
      if (comes && passes == 30) std::filesystem::rename(kept, sda6);
    };
    const int result = unit.run(15);
    if (comes) {
      EXPECT_EQ(result, 0) << unit.console.text();
      EXPECT_EQ(passes, 30);
      EXPECT_EQ(unit.restarts(), 1);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(passes, 51);  // 5.1 s on the test's clock
      EXPECT_EQ(unit.lines().back(), "Analyze partitions: Partitions 1-4 are not present");
    }
  }
}

TEST(SequenceWaits, Port80HeldRetriesFor10SecondsAndGoesOnWhenReleased) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released ? "released" : "held");
    UpdateUnit unit;
    ASSERT_TRUE(unit.ready);
    // The port must be taken before the run starts, or the web server would get it at the first
    // try.
    auto web = std::make_unique<qntest::HeldPort>(true, false, 80);
    ASSERT_TRUE(web->held());
    int retries = 0;
    unit.hooks.wait = [&](int64_t us) {
      unit.waited += us;
      if (us != 200'000) return;
      ++retries;
      // Dropping the holder in the 7th wait, after 7 x 200 ms = 1.4 s, lets the next try succeed,
      // so the count stays at 7.
      if (released && retries == 7) web.reset();
    };
    const int result = unit.run(15);
    if (released) {
      EXPECT_EQ(result, 0) << unit.console.text();
      EXPECT_EQ(retries, 7);
      EXPECT_EQ(unit.lines()[1], "Initialize Webserver: Done.");
    } else {
      EXPECT_EQ(result, QNNnetError::kTcpCannotListen);
      EXPECT_EQ(retries, 50);  // 10 s of 200 ms
      // The whole output is compared, which also shows that no later step began.
      EXPECT_EQ(unit.lines(),
                (std::vector<std::string>{"Initialize Webserver: In Progress...",
                                          "Initialize Webserver: Cannot run web server (-5697)"}));
      EXPECT_EQ(unit.restarts(), 0);
      EXPECT_TRUE(unit.archiveThere());
    }
  }
}

// A runner whose shutdown fails and a system control whose restart answers as told.
struct FailingShutdown : platform::CommandRunner {
  // Notes the command line and starts nothing; the status 1 makes the caller take the shutdown as
  // failed.
  platform::CommandResult run(const std::vector<std::string>& argv,
                              const platform::CommandOptions&) override {
    seen.push_back(platform::commandLine(argv));
    platform::CommandResult r;
    r.status = 1;
    return r;
  }
  std::vector<std::string> seen;
};

// Counts the calls instead of touching the machine, so the test can tell that the fallback was
// taken exactly once.
struct System : platform::SystemControl {
  explicit System(int rebootResult) : result(rebootResult) {}
  int setClock(int64_t, int32_t) override { return 0; }
  int reboot() override {
    ++reboots;
    return result;
  }
  int syncDisks() override {
    ++syncs;
    return 0;
  }
  int rebootAfter(int) override { return 0; }
  int result;
  int reboots = 0;
  int syncs = 0;
};

// With the shutdown command failing, the run falls back to a direct reboot. A reboot result of 0
// makes the run succeed; -5 becomes the result of the run and appears in the last line.
TEST(SequenceRestart, AFailedShutdownFallsBackAndTwoFailuresAreTheResult) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  for (const int rebootResult : {0, -5}) {
    SCOPED_TRACE(rebootResult);
    UpdateUnit unit;
    ASSERT_TRUE(unit.ready);
    FailingShutdown runner;
    System system(rebootResult);
    // The hooks take the addresses of these locals, so both objects must live until run returns.
    unit.hooks.commands = &runner;
    unit.hooks.system = &system;
    EXPECT_EQ(unit.run(15), rebootResult);
    EXPECT_EQ(runner.seen, std::vector<std::string>{"shutdown -r now"});
    // The disks are synced once on the fallback path, whether or not the reboot then succeeds.
    EXPECT_EQ(system.syncs, 1);
    EXPECT_EQ(system.reboots, 1);
    if (rebootResult == 0) {
      EXPECT_EQ(unit.lines().back(), "Update ok - Rebooting! In Progress...");
    } else {
      EXPECT_EQ(unit.lines().back(), "Update ok - Rebooting! Restart failed (-5)");
    }
  }
}

}  // namespace
