// The boot-log files of the hardware process on a fresh unit root: written as new files
// and read whole, never through a symbolic link, and the copy beside the settings taken
// from the boot's own file when there is one.
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "RecordingSink.h"
#include "hardware/hw/BootLog.h"
#include "support/UnitRoot.h"

namespace {

TEST(HWbootLog, WritesAndReadsWholeFilesButNeverThroughALink) {
  qntest::UnitRoot root;
  ASSERT_TRUE(HWbootLog::writeNoFollow("/tmp/one.txt", "first\nsecond\n"));
  std::string read;
  ASSERT_TRUE(HWbootLog::readNoFollow("/tmp/one.txt", read));
  EXPECT_EQ("first\nsecond\n", read);

  root.writeFile("/tmp/target.txt", "keep");
  ASSERT_EQ(0, symlink(root.real("/tmp/target.txt").c_str(), root.real("/tmp/link.txt").c_str()));
  EXPECT_FALSE(HWbootLog::writeNoFollow("/tmp/link.txt", "lost"));
  std::string through;
  EXPECT_FALSE(HWbootLog::readNoFollow("/tmp/link.txt", through));
  EXPECT_EQ("keep", root.readFile("/tmp/target.txt"));
  std::string missing;
  EXPECT_FALSE(HWbootLog::readNoFollow("/tmp/none.txt", missing));
}

TEST(HWbootLog, TheBootsOwnFileIsCopiedBesideTheSettings) {
  qntest::UnitRoot root;
  root.writeFile(HWbootLog::kBootLog, "boot messages\n");
  RecordingSink log;
  HWbootLog::copy(log);
  EXPECT_EQ("boot messages\n", root.readFile(HWbootLog::kBootLogCopy));
  EXPECT_TRUE(log.lines.empty());
  bool ranDmesg = false;
  for (const std::string& line : root.actions()) ranDmesg = ranDmesg || line == "dmesg -s 64000";
  EXPECT_FALSE(ranDmesg) << "the boot's file is made once per boot";
}

TEST(HWbootLog, ACopyThatCannotBeWrittenIsLogged) {
  qntest::UnitRoot root;
  root.writeFile(HWbootLog::kBootLog, "boot messages\n");
  ASSERT_EQ(
      0, symlink(root.real("/tmp/elsewhere").c_str(), root.real(HWbootLog::kBootLogCopy).c_str()));
  RecordingSink log;
  HWbootLog::copy(log);
  ASSERT_EQ(1u, log.lines.size());
  EXPECT_EQ("3:Cannot copy the boot log to /flash/conf/dmesgboot.txt", log.lines[0]);
}

}  // namespace
