/*
 * Examines a simulated flash device and checks which partition is found to run, which one boots
 * and what each bank holds. The mount table is a text file, device nodes are plain files, and the
 * root keeps a log of mounts, unmounts and reboots, so a test can compare both the layout's
 * answers and the steps it took. A test sets up the table and files first, then calls examine, on
 * whose success the other operations depend. Changes made afterwards show up in the files, in the
 * log or in a second examination, with one test following a bank update from the archive to the
 * restart.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/mount/QNTlinuxMount.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "QNFTlib/update/QNTvknSwUpdate.h"
#include "QNFTlib/update/QNTvknSwUpdateThread.h"
#include "support/UnitRoot.h"
#include "support/UpdateArchive.h"
#include "support/UpdateTestSupport.h"

namespace {

// The order is a contract: boot, configuration, then the two software banks. executingBank and
// bootBank answer with an index into this array, so 2 means partition 5 and 3 means partition 6.
constexpr int32_t kPartitions[] = {1, 2, 5, 6};

// One line of the mount table with its six fields. The default access suits the boot partition and
// the banks; the configuration partition is passed as "rw".
std::string entry(const std::string& device, const std::string& dir, const char* access = "ro") {
  return device + " " + dir + " ext3 " + access + " 0 0\n";
}

// A unit root with the flash device's image files and its mount points.
class FlashLayout : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* disk : {"sda", "mmcblk0"}) {
      // A disk whose name ends in a digit takes a "p" before the partition number: sda gives
      // /dev/sda5, mmcblk0 gives /dev/mmcblk0p5.
      const std::string base =
          std::string("/dev/") + disk + (std::string(disk) == "sda" ? "" : "p");
      root_.writeFile(std::string("/dev/") + disk, "");
      // The partitions are empty files, enough for mounting and naming them. A test that programs
      // one must first give it a size.
      for (int p : kPartitions) root_.writeFile(base + std::to_string(p), "");
    }
    // The two texts differ so that the content of grub.conf later tells which bank's file was
    // copied onto it.
    root_.writeFile("/flash/boot/grub5.conf", "boot bank on 5\n");
    root_.writeFile("/flash/boot/grub6.conf", "boot bank on 6\n");
    root_.writeFile("/flash/dovuvez/version.txt", qntest::versionText("partition", "V-exec"));
    root_.writeFile("/etc/mtab", "");
  }
  // Replaces the whole table, so nothing of an earlier state or case stays mounted.
  void mounted(const std::string& text) { root_.writeFile("/etc/mtab", text); }
  // Boot, configuration and the running bank are mounted, the alternate bank is not: mounting that
  // one is left to examine.
  void standardMounts(const char* exec = "/dev/sda5") {
    mounted(entry("/dev/sda1", "/flash/boot") + entry("/dev/sda2", "/flash/conf", "rw") +
            entry(exec, "/flash/dovuvez"));
  }
  // Compares whole lines and ignores position and number; tests that depend on either look at the
  // actions themselves.
  bool logged(const std::string& line) const {
    const std::vector<std::string> actions = root_.actions();
    return std::find(actions.begin(), actions.end(), line) != actions.end();
  }

  // Declared first, so the root exists before the two objects below are built and is still there
  // when they are destroyed.
  qntest::UnitRoot root_;
  // A separate view of the mount table, so the checks do not rely on what layout_ reports about
  // itself. Its isReadOnly gives 1 for a read-only mount and 2 for a writable one.
  QNTlinuxMount mounts_;
  QNTvknFlashLayout layout_;
};

TEST_F(FlashLayout, FindsTheLayoutFromTheMountsAndMountsTheAlternateBank) {
  standardMounts();
  // With no device name and -1 for the bank, both come from the table: /dev/sda5 on /flash/dovuvez
  // gives device sda and index 2, which leaves partition 6 as the alternate.
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0) << layout_.errorText().text();
  EXPECT_STREQ(layout_.device().text(), "sda");
  EXPECT_EQ(layout_.executingBank(), 2);
  EXPECT_EQ(layout_.bootBank(), 2);
  EXPECT_STREQ(layout_.execBankDevice().text(), "/dev/sda5");
  EXPECT_STREQ(layout_.altBankDevice().text(), "/dev/sda6");
  EXPECT_STREQ(layout_.deviceNode().text(), "/dev/sda");
  EXPECT_EQ(mounts_.isReadOnly("/dev/sda6", "/flash/alt"), 1);
  EXPECT_TRUE(logged("mount /dev/sda6 /flash/alt ro"));
  EXPECT_STREQ(layout_.executingVersion().version.text(), "V-exec");
  EXPECT_EQ(layout_.alternateVersion().kind, QNTvknSwVersion::kNone);
  // Version 0 is the running bank's, 1 the alternate's, which has no version.txt yet, and 2 lies
  // past the two banks.
  EXPECT_TRUE(layout_.hasBankVersion(0));
  EXPECT_FALSE(layout_.hasBankVersion(1));
  EXPECT_FALSE(layout_.hasBankVersion(2));
  EXPECT_TRUE(layout_.allPartitionsPresent(""));
  // SetUp made no files for sdc, so its partitions are missing.
  EXPECT_FALSE(layout_.allPartitionsPresent("sdc"));
}

// The mirror image of the test before: partition 6 runs, so index 3 is reported and partition 5
// becomes the alternate.
TEST_F(FlashLayout, ExecutingFromTheSecondBank) {
  standardMounts("/dev/sda6");
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0) << layout_.errorText().text();
  EXPECT_EQ(layout_.executingBank(), 3);
  EXPECT_STREQ(layout_.altBankDevice().text(), "/dev/sda5");
  EXPECT_TRUE(logged("mount /dev/sda5 /flash/alt ro"));
}

TEST_F(FlashLayout, NothingMountedWithADeviceName) {
  // With an empty table the caller has to supply the name and the bank. Index 3 puts partition 6
  // on /flash/dovuvez and leaves partition 5 for /flash/alt.
  ASSERT_EQ(layout_.examine("mmcblk0", kPartitions, 3), 0) << layout_.errorText().text();
  for (const char* line :
       {"mount /dev/mmcblk0p1 /flash/boot ro", "mount /dev/mmcblk0p2 /flash/conf rw",
        "mount /dev/mmcblk0p6 /flash/dovuvez ro", "mount /dev/mmcblk0p5 /flash/alt ro"}) {
    EXPECT_TRUE(logged(line)) << line;
  }
  EXPECT_EQ(mounts_.mountedCount("/dev/mmcblk0"), 4);
}

// Each case must fail with its own code and text and leave the layout unusable. One layout_ serves
// them all, so a refusal must not leave anything behind for the next.
TEST_F(FlashLayout, RefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    std::string table;
    const char* device;
    std::vector<int32_t> partitions;
    int execBank;
    int expected;
    const char* text;
  };
  // This entry ties the table to sda. In the first two cases /dev/sdb2 then belongs to another
  // disk, and /dev/sda7 is on the right disk but is neither of the banks 5 and 6.
  const std::string boot = entry("/dev/sda1", "/flash/boot");
  // Index 4 is one past the last entry of a four-partition list. The sdc case passes the argument
  // checks and fails at the first mount, as no file stands for /dev/sdc1.
  const Case cases[] = {
      {"foreign configuration",
       boot + entry("/dev/sdb2", "/flash/conf", "rw") + entry("/dev/sda5", "/flash/dovuvez"),
       "",
       {1, 2, 5, 6},
       -1,
       QNNupdateError::kForeignDevice,
       "Invalid device for partition 2: /dev/sdb2"},
      {"foreign executing bank",
       boot + entry("/dev/sda7", "/flash/dovuvez"),
       "",
       {1, 2, 5, 6},
       -1,
       QNNupdateError::kForeignDevice,
       "Invalid device for partition 5: /dev/sda7"},
      {"nothing mounted, no name",
       "",
       "",
       {1, 2, 5, 6},
       -1,
       QNNupdateError::kNothingMounted,
       "Nothing suitable mounted and no device name given"},
      {"partition 10",
       "",
       "sda",
       {1, 2, 5, 10},
       2,
       QNNupdateError::kBadArgument,
       "Partition number out-of-range"},
      {"index 4",
       boot + entry("/dev/sda2", "/flash/conf", "rw"),
       "",
       {1, 2, 5, 6},
       4,
       QNNupdateError::kBadArgument,
       "Execution bank index 4 out-of-range"},
      {"no index",
       boot + entry("/dev/sda2", "/flash/conf", "rw"),
       "",
       {1, 2, 5, 6},
       -1,
       QNNupdateError::kNoExecBankIndex,
       "Must specify an execution bank index"},
      {"bad device node",
       entry("/dev/xyz", "/flash/conf", "rw"),
       "",
       {1, 2, 5, 6},
       2,
       QNNupdateError::kBadDeviceName,
       "Invalid device name: /dev/xyz"},
      {"partition missing",
       "",
       "sdc",
       {1, 2, 5, 6},
       2,
       -8147,
       "Cannot mount boot partition /dev/sdc1 -> /flash/boot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mounted(c.table);
    EXPECT_EQ(layout_.examine(c.device, c.partitions.data(), c.execBank), c.expected);
    EXPECT_STREQ(layout_.errorText().text(), c.text);
    EXPECT_FALSE(layout_.initialised());
    EXPECT_TRUE(layout_.deviceNode().isEmpty());
  }
  // Device and bank are acceptable here, so the null list is what gets refused.
  EXPECT_EQ(layout_.examine("sda", nullptr, 2), QNNupdateError::kBadArgument);
  EXPECT_STREQ(layout_.errorText().text(), "No partition numbers specified");
  // After nothing but failed examinations, the operations that need a layout answer kNotReady.
  EXPECT_EQ(layout_.swapBootBank(true), QNNupdateError::kNotReady);
  EXPECT_EQ(layout_.reexamine(2), QNNupdateError::kNotReady);
  EXPECT_EQ(layout_.unmountAll(), QNNupdateError::kNotReady);
}

TEST_F(FlashLayout, MarkerSelectsThePrimaryBank) {
  standardMounts();
  // The marker counts by its presence, its content is empty. It has to be there before examine,
  // which works out the boot bank.
  root_.writeFile("/flash/conf/BANK_SWAPPED", "");
  root_.writeFile("/flash/alt/version.txt", qntest::versionText("partition", "V-alt"));
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0);
  // Partition 5 runs, yet the marker makes partition 6 (index 3) the one to boot.
  EXPECT_EQ(layout_.bootBank(), 3);
  // Bank versions are numbered from the primary bank, not by partition: with the marker set, 0 is
  // the alternate's V-alt and 1 the running V-exec.
  EXPECT_STREQ(layout_.bankVersion(0).version.text(), "V-alt");
  EXPECT_STREQ(layout_.bankVersion(1).version.text(), "V-exec");
  // The running bank is not primary: a swap towards the other bank does nothing.
  EXPECT_EQ(layout_.swapBootBank(true), 0);
  EXPECT_EQ(layout_.bootBank(), 3);
  // False makes the running bank primary again, which removes the marker. From there the same call
  // with true does take effect and puts the marker back.
  EXPECT_EQ(layout_.swapBootBank(false), 0);
  EXPECT_EQ(layout_.bootBank(), 2);
  EXPECT_FALSE(QNTlinuxMount::exists("/flash/conf/BANK_SWAPPED"));
  EXPECT_EQ(layout_.swapBootBank(true), 0);
  EXPECT_EQ(layout_.bootBank(), 3);
  EXPECT_EQ(root_.readFile("/flash/conf/BANK_SWAPPED"), "");
  EXPECT_TRUE(QNTlinuxMount::exists("/flash/conf/BANK_SWAPPED"));
}

TEST_F(FlashLayout, BootConfigurationGeneration) {
  standardMounts();
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0);
  struct Case {
    const char* content;
    int result;
    int version;
  };
  // A generation of 0 gives state 1, and 1, the number installBootConfig writes, gives 0. A
  // negative number and plain text share one error, a missing file has another, and in each
  // failure the version reads -1.
  const Case cases[] = {
      {"0\n", 1, 0}, {"1\n", 0, 1}, {"-3\n", -5847, -1}, {"text", -5847, -1}, {nullptr, -5846, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "missing");
    // Removed before each case, or the null case would still find the file of the case before it.
    std::remove(root_.real("/flash/boot/grub.version").c_str());
    if (c.content) root_.writeFile("/flash/boot/grub.version", c.content);
    EXPECT_EQ(layout_.bootConfigState(), c.result);
    EXPECT_EQ(layout_.bootConfigVersion(), c.version);
  }
}

TEST_F(FlashLayout, SelectsABanksBootConfiguration) {
  standardMounts();
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0);
  // The boot partition is mounted read-only, so the copy needs a remount to rw. The second
  // argument decides what follows: true returns it to read-only, false leaves it writable, as the
  // 2 further down shows.
  ASSERT_EQ(layout_.selectBootConfig(1, true), 0);
  EXPECT_EQ(root_.readFile("/flash/boot/grub.conf"), "boot bank on 6\n");
  EXPECT_FALSE(QNTlinuxMount::exists("/flash/boot/grub.temp"));
  EXPECT_TRUE(logged("mount /flash/boot remount rw"));
  EXPECT_EQ(mounts_.isReadOnly("/dev/sda1", "/flash/boot"), 1);
  ASSERT_EQ(layout_.selectBootConfig(0, false), 0);
  EXPECT_EQ(root_.readFile("/flash/boot/grub.conf"), "boot bank on 5\n");
  EXPECT_EQ(mounts_.isReadOnly("/dev/sda1", "/flash/boot"), 2);
  // With its source gone the selection must fail with a reason instead of reporting success.
  std::remove(root_.real("/flash/boot/grub6.conf").c_str());
  EXPECT_EQ(layout_.selectBootConfig(1, true), QNNupdateError::kCopyFailed);
  EXPECT_FALSE(layout_.errorText().isEmpty());
}

TEST_F(FlashLayout, InstallsTheRunningSoftwaresBootFiles) {
  // Running from partition 6 makes the result telling: grub.conf must become the new grub6.conf,
  // not the first file in the list.
  standardMounts("/dev/sda6");
  root_.writeFile("/flash/dovuvez/boot/grub5.conf", "new 5\n");
  root_.writeFile("/flash/dovuvez/boot/grub6.conf", "new 6\n");
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0);
  ASSERT_EQ(layout_.installBootConfig(), 0) << layout_.errorText().text();
  EXPECT_EQ(root_.readFile("/flash/boot/grub5.conf"), "new 5\n");
  EXPECT_EQ(root_.readFile("/flash/boot/grub.conf"), "new 6\n");
  EXPECT_EQ(root_.readFile("/flash/boot/grub.version"), "1\n");
  EXPECT_EQ(layout_.bootConfigState(), 0);
  EXPECT_EQ(mounts_.isReadOnly("/dev/sda1", "/flash/boot"), 1);
}

TEST_F(FlashLayout, ProgrammedBankGetsTheArchivesVersion) {
  standardMounts();
  qntest::ArchiveMaker maker(root_, "layout");
  maker.version(qntest::versionText("partition", "V-new", "2014-03-19 08:30"));
  maker.image(3000);
  QNTvknSwUpdate engine;
  // Neither an archive is open nor a layout examined at this point, so there is no version to
  // write and no bank to write it to.
  EXPECT_EQ(layout_.writeAltVersion(engine), QNNupdateError::kNotReady);
  ASSERT_EQ(engine.openArchive(maker.archive("/tmp/layout.tgz").c_str()), 0);
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0);
  EXPECT_STREQ(layout_.targetFor(engine).text(), "/dev/sda6");
  // The alternate bank is mounted read-only, so it is remounted rw for the file and must be ro
  // again afterwards. The text has to arrive unchanged.
  ASSERT_EQ(layout_.writeAltVersion(engine), 0);
  EXPECT_EQ(root_.readFile("/flash/alt/version.txt"),
            qntest::versionText("partition", "V-new", "2014-03-19 08:30"));
  EXPECT_STREQ(layout_.alternateVersion().version.text(), "V-new");
  EXPECT_TRUE(logged("mount /flash/alt remount rw"));
  EXPECT_EQ(mounts_.isReadOnly("/dev/sda6", "/flash/alt"), 1);
  // Reads the bank anew, which proves that the version comes from the file and not from the
  // layout's memory.
  ASSERT_EQ(layout_.reexamine(-1), 0);
  EXPECT_STREQ(layout_.bankVersion(1).version.text(), "V-new");
}

TEST_F(FlashLayout, UnmountsAllAndRebootsLater) {
  standardMounts();
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0);
  // Counts to 0 for the whole disk, so the alternate bank that examine mounted itself must go too.
  EXPECT_EQ(layout_.unmountAll(), 0);
  EXPECT_EQ(mounts_.mountedCount("/dev/sda"), 0);
  layout_.reboot(5);
  const std::vector<std::string> actions = root_.actions();
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.back(), "reboot in 5");
  EXPECT_TRUE(layout_.errorText().isEmpty());
}

// The web interface's partition update from start to end on the simulated board.
TEST_F(FlashLayout, PartitionUpdateFromArchiveToRestart) {
  QNFptinit("PT-Main");
  standardMounts();
  // SetUp left this partition empty, and an image larger than its target is refused; 400000 bytes
  // take the 300000 of the image.
  qntest::mustPipe("head -c 400000 /dev/zero > \"$1\"", {root_.real("/dev/sda6")});
  qntest::ArchiveMaker maker(root_, "web");
  maker.version(qntest::versionText("partition", "V-next"));
  maker.image(300000);
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0);
  QNTvknSwUpdateThread programmer;
  ASSERT_EQ(programmer.openArchive(maker.archive("/tmp/web.tgz").c_str()), 0);
  // The running bank has to be the primary one while the other is overwritten, so that a restart
  // in between does not boot a half-written bank.
  ASSERT_EQ(layout_.swapBootBank(false), 0);
  ASSERT_EQ(programmer.start(layout_.altBankDevice().text()), 0);
  const int64_t deadline = QNFtickUs() + 30000000;
  int32_t percent = 0;
  // Programming goes on in another thread, so its progress is polled. The loop ends on a negative
  // value (failure), on 100 or after 30 seconds, and the assertion below accepts just the 100.
  while ((percent = programmer.percent()) >= 0 && percent < 100 && QNFtickUs() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(percent, 100);
  int same = -1;
  // The comparison stops at the image's length because the partition is longer.
  qntest::commandOutput({"cmp", "-n", "300000", maker.real("image"), root_.real("/dev/sda6")},
                        &same);
  EXPECT_EQ(same, 0);
  // Programming unmounted the bank, so it must be examined again before its version file can be
  // written. That is the second of the two read-only mounts counted at the end.
  ASSERT_EQ(layout_.reexamine(-1), 0) << layout_.errorText().text();
  ASSERT_EQ(layout_.writeAltVersion(programmer), 0);
  EXPECT_STREQ(layout_.bankVersion(1).version.text(), "V-next");
  ASSERT_EQ(layout_.selectBootConfig(1, true), 0);
  EXPECT_EQ(root_.readFile("/flash/boot/grub.conf"), "boot bank on 6\n");
  layout_.reboot(5);
  const std::vector<std::string> actions = root_.actions();
  EXPECT_TRUE(logged("umount /dev/sda6"));
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "mount /dev/sda6 /flash/alt ro"), 2);
  EXPECT_EQ(actions.back(), "reboot in 5");
}

// Before a bank is programmed its version file goes: until the image is whole the bank
// holds no software, also for the next examination.
TEST_F(FlashLayout, AWithdrawnBankHoldsNoSoftware) {
  standardMounts();
  EXPECT_EQ(layout_.withdrawAltVersion(), QNNupdateError::kNotReady);
  root_.writeFile("/flash/alt/version.txt", qntest::versionText("partition", "V-old"));
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0);
  ASSERT_TRUE(layout_.hasBankVersion(1));
  ASSERT_EQ(layout_.withdrawAltVersion(), 0);
  EXPECT_FALSE(std::filesystem::exists(root_.real("/flash/alt/version.txt")));
  EXPECT_FALSE(layout_.hasBankVersion(1));
  EXPECT_TRUE(layout_.hasBankVersion(0));
  EXPECT_EQ(mounts_.isReadOnly("/dev/sda6", "/flash/alt"), 1);
  // The withdrawal must hold on the unit and not just in memory, so the bank is read again.
  ASSERT_EQ(layout_.reexamine(-1), 0);
  EXPECT_FALSE(layout_.hasBankVersion(1));
  // Without a file it is withdrawn all the same.
  EXPECT_EQ(layout_.withdrawAltVersion(), 0);
}

// A full image must carry the layout's partitions in its own table.
TEST_F(FlashLayout, AFullImageMustHoldTheLayoutsPartitions) {
  standardMounts();
  ASSERT_EQ(layout_.examine("", kPartitions, -1), 0);
  const qntest::UpdateArchive& unit = qntest::updateArchive();
  ASSERT_FALSE(unit.image.empty());
  std::filesystem::copy_file(unit.archive, root_.real("/tmp/unit.tgz"));
  QNTvknSwUpdate image;
  ASSERT_EQ(image.openArchive("/tmp/unit.tgz"), 0);
  // The unit's image carries partitions 1, 2, 3, 5 and 6. The layout needs 1, 2, 5 and 6, and the
  // additional 3 does no harm.
  EXPECT_TRUE(layout_.imageHoldsPartitions(image));
  qntest::ArchiveMaker maker(root_, "random");
  maker.version(qntest::versionText("fullimage"));
  maker.image(300000);
  QNTvknSwUpdate random;
  ASSERT_EQ(random.openArchive(maker.archive("/tmp/random.tgz").c_str()), 0);
  EXPECT_FALSE(layout_.imageHoldsPartitions(random));
}

}  // namespace
