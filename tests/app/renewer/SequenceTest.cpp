// The update sequence on a laid-out unit with a real archive, in modes 15, 4 and 0: the
// step lines, the device and partition images, the action log, the configuration, the
// backup, the version file and the archive.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UpdateUnit.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/UpdateArchive.h"

namespace {

using renewertest::kArchive;
using renewertest::UpdateUnit;

// Builds the console lines a run must print. Each step gives two, one when it is added and one
// when its status changes. Bit 4 of the mode selects real programming, bit 2 the restore and bit 1
// the restart: mode 4 expects 25 lines, mode 15 expects 26.
std::vector<std::string> stepLines(uint32_t mode) {
  const bool program = (mode & 4) != 0;
  const char* eight = program ? "Program flash memory:" : "Simulate flash programming:";
  std::vector<std::string> lines;
  const auto add = [&](const std::string& step, const std::string& status) {
    lines.push_back(step + " In Progress...");
    lines.push_back(step + " " + status);
  };
  add("Initialize Webserver:", "Done.");
  add("Kill loggers:", "Done.");
  add("Examine flash configuration:", "Done.");
  add("Determine update version:", "9.9.9 2026-12-01 12:30");
  add("Determine update type:", "Full flash image");
  add("Save config files:", "Done.");
  add("Unmount flash memory:", "Done.");
  // This step has three lines: the one from adding it, then the same text once more, then its
  // final status.
  lines.push_back(std::string(eight) + " In Progress...");
  add(eight, "Done.");  // again when the bar ends, then the status
  add("Analyze partitions:", "Done.");
  add("Activate new configuration:", "Done.");
  // The two writes hang on different bits. Mode 4 inhibits the restore but still writes the
  // version file, while mode 0 inhibits both.
  add("Restore configuration data:", (mode & 2) != 0 ? "Done." : "Inhibited!");
  add("Write version info file:", program ? "Done." : "Inhibited!");
  // No status follows the restart step, so it has a first line and no second one.
  if ((mode & 1) != 0) lines.push_back("Update ok - Rebooting! In Progress...");
  return lines;
}

// The lines of the action log in this order (others may come between).
::testing::AssertionResult inOrder(const std::vector<std::string>& log,
                                   const std::vector<std::string>& wanted) {
  // The search goes on behind the last match, so an entry wanted twice must also be in the log
  // twice.
  auto at = log.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, log.end(), w);
    if (at == log.end()) return ::testing::AssertionFailure() << "no \"" << w << "\" in order";
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// sha256sum prints 64 hex digits and then the file name. Only the digits are kept, so that the
// result depends on the content and not on the path.
std::string sha256(const std::string& path) {
  return qntest::commandOutput({"sha256sum", path}).substr(0, 64);
}

// Compares all of a with b from byte skipB on, or only n bytes when n is not negative. Without n
// the files must also end together, as cmp takes a shorter file for a difference. Only exit status
// 0 counts as equal, so an unreadable file gives false.
bool same(const std::string& a, const std::string& b, long long skipB = 0, long long n = -1) {
  std::vector<std::string> argv = {"cmp", "-s", "-i", "0:" + std::to_string(skipB)};
  if (n >= 0) argv.push_back("-n" + std::to_string(n));
  argv.push_back(a);
  argv.push_back(b);
  int status = -1;
  qntest::commandOutput(argv, &status);
  return status == 0;
}

// One run's mode, a set of bits: 8 removes the archive, 4 programs the device, 2 restores the
// configuration, 1 restarts the unit.
struct ModeCase {
  uint32_t mode;
};

// googletest finds this by its name and signature and uses it to show the parameter in failure
// messages.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << "mode " << c.mode; }

class SequenceModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SequenceModes, StepsImagesMountsConfigurationAndVersion) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  UpdateUnit unit;
  ASSERT_TRUE(unit.ready);
  const uint32_t mode = GetParam().mode;
  const bool program = (mode & 4) != 0;
  const qntest::UpdateArchive& made = qntest::updateArchive();
  // Taken before the run, since the modes without bit 4 must leave the device exactly as it was.
  const std::string deviceBefore = sha256(unit.root.real("/dev/sda"));

  EXPECT_EQ(unit.run(mode), 0) << unit.console.text();
  EXPECT_EQ(unit.lines(), stepLines(mode));

  if (program) {
    // The whole device is compared first, then each partition's own node with its slice of the
    // image, at the partition's offset and for its size.
    EXPECT_TRUE(same(unit.root.real("/dev/sda"), made.image));
    for (const auto& p : made.partitions) {
      EXPECT_TRUE(
          same(unit.root.real("/dev/sda" + std::to_string(p.number)), made.image, p.offset, p.size))
          << "partition " << p.number;
    }
    EXPECT_EQ(unit.paused, 0);
  } else {
    EXPECT_EQ(sha256(unit.root.real("/dev/sda")), deviceBefore);
    // Paced to the whole 10 s of simulated programming, in no real time.
    EXPECT_NEAR(static_cast<double>(unit.paused), 10e6, 0.2e6);
  }

  const std::vector<std::string> log = unit.root.actions();
  // The old partitions must be released before the table is read again, and the mounts come after
  // that. Only /flash/conf is mounted writable.
  std::vector<std::string> wanted = {"umount /dev/sda1",
                                     "umount /dev/sda2",
                                     "umount /dev/sda5",
                                     "umount /dev/sda6",
                                     "blockdev --rereadpt /dev/sda",
                                     "mount /dev/sda1 /flash/boot ro",
                                     "mount /dev/sda2 /flash/conf rw",
                                     "mount /dev/sda5 /flash/dovuvez ro",
                                     "mount /dev/sda6 /flash/alt ro"};
  // /flash/alt is mounted read-only, so writing the version file needs a writable remount, which
  // must be taken back afterwards.
  if (program) {
    wanted.push_back("mount /flash/alt remount rw");
    wanted.push_back("mount /flash/alt remount ro");
  }
  EXPECT_TRUE(inOrder(log, wanted));
  // inOrder can only show that an entry is there. The count also proves that no writable remount
  // happens without programming.
  const bool remounted = std::count(log.begin(), log.end(), "mount /flash/alt remount rw") > 0;
  EXPECT_EQ(remounted, program);
  if ((mode & 1) != 0) {
    EXPECT_EQ(unit.restarts(), 1);
    EXPECT_EQ(log.back(), "shutdown -r now");
    EXPECT_TRUE(inOrder(log, {"sync", "shutdown -r now"}));
  } else {
    EXPECT_EQ(unit.restarts(), 0);
  }

  for (const auto& [name, content] : renewertest::kConfigFiles) {
    EXPECT_EQ(unit.root.readFile("/flash/conf/" + name), content) << name;
  }
  const std::string backup = unit.root.real("/tmp/confbak");
  // After a restore the backup must be gone or empty. With the restore inhibited, the saved files
  // must still be there in full.
  if ((mode & 2) != 0) {
    EXPECT_TRUE(!std::filesystem::exists(backup) || std::filesystem::is_empty(backup));
  } else {
    for (const auto& [name, content] : renewertest::kConfigFiles) {
      EXPECT_EQ(unit.root.readFile("/tmp/confbak/" + name), content) << name;
    }
  }
  const std::string version = unit.root.real("/flash/alt/version.txt");
  if (program) {
    EXPECT_EQ(unit.root.readFile("/flash/alt/version.txt"),
              qntest::updateVersionText("Orvane", "fullimage"));
  } else {
    EXPECT_FALSE(std::filesystem::exists(version));
  }
  EXPECT_EQ(unit.archiveThere(), (mode & 8) == 0);
  // One pass of step 9 and the end's 4 s, only on the test's clock.
  EXPECT_EQ(unit.waited, 4'100'000);
  EXPECT_GT(unit.displayUpdates, 20);
  RecordProperty("display_transfers", unit.displayUpdates);
}

// The modes stand for all bits set, programming alone, and none. The function gives readable test
// names such as mode15.
INSTANTIATE_TEST_SUITE_P(Modes, SequenceModes,
                         ::testing::Values(ModeCase{15}, ModeCase{4}, ModeCase{0}),
                         [](const auto& info) { return "mode" + std::to_string(info.param.mode); });

// A display that cannot be opened must not change the update: the same lines, result and restart
// as in mode 15, with no byte sent to the panel.
TEST(SequenceWithoutDisplay, AnUnknownControllerLeavesTheUpdateRunning) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_TRUE(qntest::bringLoopbackUp());
  UpdateUnit unit;
  ASSERT_TRUE(unit.ready);
  platform::SimPanelConfig config;
  config.controllerId = 0x41;
  platform::SimPanel::configure(config);
  EXPECT_EQ(unit.run(15), 0) << unit.console.text();
  EXPECT_EQ(unit.lines(), stepLines(15));
  EXPECT_EQ(unit.restarts(), 1);
  EXPECT_EQ(platform::SimPanel::dataBytes(), 0u);
  EXPECT_EQ(unit.displayUpdates, 0);
}

}  // namespace
