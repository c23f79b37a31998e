/*
 * Checks queries on a mount table in mtab format, the splitting and building of device names, and
 * mounting on a simulated board. The MountTable tests read a fixed table that is copied from a
 * fixture into a fresh UnitRoot. The SimulatedMounts tests start from an empty table; mount,
 * remount and umount change it, and the queries read the change back, while the root logs the
 * actions. Paths such as /etc/mtab are looked up below the root, so a root has to exist before
 * such calls.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/containers/QNTlistIterC2.h"
#include "QNFTlib/mount/QNTlinuxMount.h"
#include "QNFTlib/mount/QNTmountErrors.h"
#include "platform/mount/sim/SimMountControl.h"
#include "support/UnitRoot.h"

namespace {

// A fixture that cannot be opened gives an empty string, so the error shows up later as missing
// rows and not here.
std::string fixture(const char* name) {
  std::ifstream in(std::string(QN_SOURCE_DIR) + "/tests/lib/QNFTlib/mount/fixtures/" + name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class MountTable : public testing::Test {
 protected:
  void SetUp() override { root_.writeFile("/etc/mtab", fixture("mtab-unit.txt")); }
  // Turns each entry into "device dir ro" or "device dir rw", in table order, so that a whole
  // table can be compared at once. A null disk means no filter.
  std::vector<std::string> table(const char* disk) {
    QNTlist2<QNTlinuxMount::MI> list;
    EXPECT_EQ(mount_.readTable(list, disk), 0);
    std::vector<std::string> rows;
    for (QNTlistIterC2<QNTlinuxMount::MI> it(list); !it.atEnd(); it.next()) {
      rows.push_back(std::string(it.get()->device.text()) + " " + it.get()->dir.text() +
                     (it.get()->readOnly ? " ro" : " rw"));
    }
    return rows;
  }

  // Declared before mount_, so the root is made first and outlives it.
  qntest::UnitRoot root_;
  QNTlinuxMount mount_;
};

TEST_F(MountTable, StateOfDevicesAndMountPoints) {
  // The result tells how the name was found: 1 as a device, 2 as a mount point, 0 not at all.
  EXPECT_EQ(mount_.mountState("/dev/mmcblk0p5"), 1);
  EXPECT_EQ(mount_.mountState("/flash/dovuvez"), 2);
  // Blanks separate the fields of mtab, which writes a blank inside a name as an octal escape, so
  // the name has to be decoded before it can match.
  EXPECT_EQ(mount_.mountState("/media/usb stick"), 2);
  EXPECT_EQ(mount_.mountState("/dev/sda1"), 0);
  EXPECT_EQ(mount_.mountState(nullptr), QNNmountError::kNoName);
}

TEST_F(MountTable, ReadOnlyIsAWholeOption) {
  // 1 means read-only and 2 writable; 0 means that no entry joins this device with this directory.
  EXPECT_EQ(mount_.isReadOnly("/dev/mmcblk0p1", "/flash/boot"), 1);
  EXPECT_EQ(mount_.isReadOnly("/dev/mmcblk0p2", "/flash/conf"), 2);
  EXPECT_EQ(mount_.isReadOnly("/dev/root", "/"), 2);  // errors=remount-ro is no "ro"
  // Both names are in the table, but in different entries, so the pair is not found.
  EXPECT_EQ(mount_.isReadOnly("/dev/mmcblk0p2", "/flash/boot"), 0);
  EXPECT_EQ(mount_.isReadOnly(nullptr, "/"), QNNmountError::kNoName);
}

TEST_F(MountTable, MountPointOfPrefersAWritableMount) {
  QNTastr dir;
  // This device is mounted twice, read-only on /flash/alt and writable on /mnt/alt-rw; the flag
  // decides which of the two is given.
  EXPECT_EQ(mount_.mountPointOf("/dev/mmcblk0p6", false, dir), 1);
  EXPECT_STREQ(dir.text(), "/flash/alt");
  EXPECT_EQ(mount_.mountPointOf("/dev/mmcblk0p6", true, dir), 1);
  EXPECT_STREQ(dir.text(), "/mnt/alt-rw");
  // The only mount is read-only, so the wish for a writable one gives 0, yet dir still receives
  // the mount point. Callers have to look at the result, not just at dir.
  EXPECT_EQ(mount_.mountPointOf("/dev/mmcblk0p5", true, dir), 0);
  EXPECT_STREQ(dir.text(), "/flash/dovuvez");
  // dir still holds the previous answer here, so the check below shows that an unknown device
  // clears it.
  EXPECT_EQ(mount_.mountPointOf("/dev/none", false, dir), 0);
  EXPECT_TRUE(dir.isEmpty());
  EXPECT_EQ(mount_.mountPointOf("", false, dir), 0);
}

TEST_F(MountTable, TableWithAndWithoutDiskFilter) {
  EXPECT_EQ(table(nullptr).size(), 9u);
  EXPECT_EQ(table("/dev/mmcblk0"), (std::vector<std::string>{
                                       "/dev/mmcblk0p1 /flash/boot ro",
                                       "/dev/mmcblk0p2 /flash/conf rw",
                                       "/dev/mmcblk0p5 /flash/dovuvez ro",
                                       "/dev/mmcblk0p6 /flash/alt ro",
                                       "/dev/mmcblk0p6 /mnt/alt-rw rw",
                                   }));
  EXPECT_EQ(table("/dev/sdb"), (std::vector<std::string>{"/dev/sdb1 /media/usb stick rw"}));
  // Mounts are counted, not partitions: /dev/mmcblk0p6 counts twice, which makes 5 out of four
  // partitions.
  EXPECT_EQ(mount_.mountedCount("/dev/mmcblk0"), 5);
  EXPECT_EQ(mount_.mountedCount("/dev/sda"), 0);
  EXPECT_EQ(mount_.mountedCount(""), QNNmountError::kNoName);
}

TEST(QNTlinuxMount, MissingTable) {
  qntest::UnitRoot root;
  QNTlinuxMount mount;
  QNTlist2<QNTlinuxMount::MI> list;
  QNTastr dir;
  EXPECT_EQ(mount.readTable(list, nullptr), QNNmountError::kNoTable);
  EXPECT_EQ(mount.mountState("/x"), QNNmountError::kNoTable);
  EXPECT_EQ(mount.isReadOnly("/dev/a1", "/x"), QNNmountError::kNoTable);
  EXPECT_EQ(mount.mountedCount("/dev/a"), QNNmountError::kNoTable);
  // Unlike the other queries, this one gives 0 without a table, the same as for a device that is
  // not mounted.
  EXPECT_EQ(mount.mountPointOf("/dev/a1", false, dir), 0);
}

TEST(QNTlinuxMount, DiskAndPartition) {
  struct Case {
    const char* path;
    int result;
    const char* disk;
  };
  // Blanks around the name are dropped, then the digits at its end become the partition. A "p"
  // before them is dropped only after another digit: x0p3 gives x0 and 3, while p1 keeps its "p".
  // Numbers 0 and 1000 give -5, a name without a final digit -4, digits alone -3, an empty name -2
  // and a missing "/dev/" -1.
  const Case cases[] = {
      {"/dev/sda1", 1, "sda"},    {"/dev/mmcblk0p2", 2, "mmcblk0"},
      {"/dev/ sda5\t", 5, "sda"}, {"/dev/sda", -4, ""},
      {"/dev/sda1000", -5, ""},   {"/dev/sda0", -5, ""},
      {"/dev/ ", -2, ""},         {"/dev/123", -3, ""},
      {"/DEV/sda1", -1, ""},      {"sda1", -1, ""},
      {"/dev/md127", 127, "md"},  {"/dev/p1", 1, "p"},
      {"/dev/x0p3", 3, "x0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The old text shows that a failed split clears the disk name.
    QNTastr disk("old");
    EXPECT_EQ(QNTlinuxMount::diskAndPartition(disk, c.path), c.result);
    EXPECT_STREQ(disk.text(), c.disk);
  }
}

TEST(QNTlinuxMount, DeviceNames) {
  EXPECT_STREQ(QNTlinuxMount::partitionDevice("sda", 1).text(), "/dev/sda1");
  // A disk name ending in a digit gets a "p" before the number, otherwise mmcblk0 and 2 would run
  // together as mmcblk02.
  EXPECT_STREQ(QNTlinuxMount::partitionDevice("mmcblk0", 2).text(), "/dev/mmcblk0p2");
  // Partition 0 is built here although diskAndPartition refuses it; a negative number gives an
  // empty text.
  EXPECT_STREQ(QNTlinuxMount::partitionDevice("mmcblk0", 0).text(), "/dev/mmcblk0p0");
  EXPECT_STREQ(QNTlinuxMount::partitionDevice("mmcblk0", -1).text(), "");
  EXPECT_STREQ(QNTlinuxMount::partitionDevice("", 1).text(), "");
  EXPECT_STREQ(QNTlinuxMount::devicePath("sda").text(), "/dev/sda");
  EXPECT_STREQ(QNTlinuxMount::devicePath("").text(), "");
  QNTastr name;
  EXPECT_EQ(QNTlinuxMount::deviceName(name, "/dev/ sda5 "), 0);
  EXPECT_STREQ(name.text(), "sda5");
  EXPECT_EQ(QNTlinuxMount::deviceName(name, "/dev/\t"), -2);
  EXPECT_EQ(QNTlinuxMount::deviceName(name, "/mnt/sda5"), -1);
  EXPECT_TRUE(name.isEmpty());
}

// Mounting on the simulated board: image files under the root, the table and the log.
class SimulatedMounts : public testing::Test {
 protected:
  // The files under /dev serve as devices; sda9 has none and cannot be mounted. The table is empty
  // rather than absent, because a missing one is an error of its own.
  void SetUp() override {
    for (const char* p : {"/dev/sda1", "/dev/sda2", "/dev/sda5"}) root_.writeFile(p, "image");
    root_.writeFile("/etc/mtab", "");
    root_.writeFile("/flash/boot/.keep", "");
  }
  qntest::UnitRoot root_;
  QNTlinuxMount mount_;
};

TEST_F(SimulatedMounts, MountRemountUnmountAreRecordedAndListed) {
  EXPECT_EQ(mount_.mount("/dev/sda1", "/flash/boot", false), 0);
  EXPECT_EQ(mount_.mount("/dev/sda2", "/flash/conf", true), 0);
  EXPECT_EQ(mount_.isReadOnly("/dev/sda1", "/flash/boot"), 1);
  EXPECT_EQ(mount_.remount("/flash/boot", true), 0);
  EXPECT_EQ(mount_.isReadOnly("/dev/sda1", "/flash/boot"), 2);
  EXPECT_EQ(mount_.umount("/flash/conf", true), 0);
  EXPECT_EQ(mount_.mountState("/dev/sda2"), 0);
  // Only changes are logged, in the order they were made; the queries in between leave no entry.
  EXPECT_EQ(root_.actions(), (std::vector<std::string>{
                                 "mount /dev/sda1 /flash/boot ro",
                                 "mount /dev/sda2 /flash/conf rw",
                                 "mount /flash/boot remount rw",
                                 "sync",
                                 "umount /flash/conf",
                             }));
  // The table stays readable by an independent reader of the format.
  EXPECT_EQ(qntest::commandOutput({"python3", "-c",
                                   "import sys; print(open(sys.argv[1]).read().split()[:2])",
                                   root_.real("/etc/mtab")}),
            "['/dev/sda1', '/flash/boot']\n");
}

TEST_F(SimulatedMounts, FailuresAreReported) {
  EXPECT_EQ(mount_.mount("/dev/sda9", "/flash/boot", false), QNNmountError::kMountFailed);
  EXPECT_EQ(mount_.mount("/dev/sda1", "/flash/none", false), QNNmountError::kMountFailed);
  EXPECT_EQ(mount_.mount("/dev/sda1", nullptr, false), QNNmountError::kNoName);
  ASSERT_EQ(mount_.mount("/dev/sda1", "/flash/boot", false), 0);
  EXPECT_EQ(mount_.mount("/dev/sda1", "/flash/boot", false), QNNmountError::kMountFailed);
  EXPECT_EQ(mount_.remount("/flash/conf", true), QNNmountError::kMountFailed);
  // Without verification the failed command decides the result, even though nothing is mounted
  // there.
  EXPECT_EQ(mount_.umount("/flash/conf", false), QNNmountError::kStillMounted);
  // The command fails on what is not mounted, but verification looks at the table.
  EXPECT_EQ(mount_.umount("/flash/conf", true), 0);
  // The busy list names the directory while the call below names the device, and the entry still
  // holds the mount.
  root_.writeFile(platform::kSimBusyMountsPath, "/flash/boot\n");
  EXPECT_EQ(mount_.umount("/dev/sda1", true), QNNmountError::kStillMounted);
  EXPECT_EQ(mount_.umount(nullptr, true), QNNmountError::kNoName);
}

TEST_F(SimulatedMounts, UnmountAllOfOneDisk) {
  // This entry of another disk is written straight into the table; it has to survive umountAll for
  // /dev/sda.
  root_.writeFile("/etc/mtab", "/dev/sdb1 /mnt ext3 rw 0 0\n");
  ASSERT_EQ(mount_.mount("/dev/sda1", "/flash/boot", false), 0);
  ASSERT_EQ(mount_.mount("/dev/sda5", "/flash/dovuvez", false), 0);
  EXPECT_EQ(mount_.umountAll("/dev/sda"), 0);
  EXPECT_EQ(mount_.mountedCount("/dev/sda"), 0);
  EXPECT_EQ(mount_.mountState("/dev/sdb1"), 1);
  // The disk was emptied above, so sda5 can be mounted again, this time to be held busy.
  ASSERT_EQ(mount_.mount("/dev/sda5", "/flash/dovuvez", false), 0);
  root_.writeFile(platform::kSimBusyMountsPath, "/dev/sda5\n");
  EXPECT_EQ(mount_.umountAll("/dev/sda"), QNNmountError::kStillMounted);
}

TEST(QNTlinuxMount, ExistsLooksUnderTheRoot) {
  qntest::UnitRoot root;
  root.writeFile("/dev/mmcblk0p1", "");
  EXPECT_TRUE(QNTlinuxMount::exists("/dev/mmcblk0p1"));
  EXPECT_FALSE(QNTlinuxMount::exists("/dev/mmcblk0p2"));
  EXPECT_FALSE(QNTlinuxMount::exists(nullptr));
}

}  // namespace
