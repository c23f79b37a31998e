/*
 * Builds update archives, good and damaged, and runs the update engine on plain files that stand
 * for flash devices. An engine first opens an archive, which checks it completely and yields its
 * record and image size; only then do the program calls accept a target, and the kind in the
 * record decides which of them applies. A subclass collects progress and simulated waits, so the
 * tests can compare exact sequences and tell from an empty one that no writing began. Refusals are
 * checked together with what they must leave alone: the device's bytes and size and the mount
 * table.
 */
#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/mount/QNTmountErrors.h"
#include "QNFTlib/pipe/QNTpipeErrors.h"
#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknSwUpdate.h"
#include "platform/mount/sim/SimMountControl.h"
#include "support/UnitRoot.h"
#include "support/UpdateArchive.h"
#include "support/UpdateTestSupport.h"

namespace {

using qntest::ArchiveMaker;
using qntest::mustPipe;
using qntest::mustRun;
using qntest::versionText;

// An engine that records its progress and the waits of simulated programming.
class RecordingEngine : public QNTvknSwUpdate {
 public:
  // The engine reports through this hook while it programs. An empty list therefore means that it
  // was refused before the first block.
  void progress(int32_t percent) override { seen.push_back(percent); }
  std::vector<int32_t> seen;
  std::vector<int64_t> pauses;

 protected:
  // Notes the wait without sleeping, so simulated programming takes no real time in the tests.
  void pause(int64_t us) override { pauses.push_back(us); }
};

class UpdateEngine : public testing::Test {
 protected:
  // An archive of the kind with an image of the size; returns its unit path.
  std::string makeArchive(const char* kind, long imageSize, const std::string& name = "a") {
    // The name also picks the maker's source folder, so several archives in one test need
    // different names.
    ArchiveMaker maker(root_, name);
    maker.version(versionText(kind));
    maker.image(imageSize);
    // Remembers the latest image made, and cmpImage compares with that one. After a second
    // makeArchive it no longer refers to the first.
    imageReal_ = maker.real("image");
    return maker.archive("/tmp/" + name + ".tgz");
  }
  // A device image of the size filled with zero bytes.
  void makeDevice(const std::string& unitPath, long size) {
    // Size and path go in as arguments of the script and are not pasted into it, so they need no
    // quoting.
    mustPipe("head -c \"$1\" /dev/zero > \"$2\"", {std::to_string(size), root_.real(unitPath)});
  }
  int cmpImage(const std::string& device) {
    int status = -1;
    // Compares as many bytes as the image has, since the device may be longer. The extra "sh"
    // fills $0, so the paths arrive as $1 and $2.
    qntest::commandOutput({"sh", "-c", "cmp -n \"$(stat -c %s \"$1\")\" \"$1\" \"$2\"", "sh",
                           imageReal_, root_.real(device)},
                          &status);
    return status;
  }

  qntest::UnitRoot root_;
  std::string imageReal_;
};

TEST_F(UpdateEngine, OpensAGoodArchive) {
  const std::string archive = makeArchive("partition", 250000);
  RecordingEngine engine;
  ASSERT_EQ(engine.openArchive(archive.c_str()), 0);
  // The size of the unpacked image, not of image.gz.
  EXPECT_EQ(engine.imageSize(), 250000);
  EXPECT_EQ(engine.record().kind, QNTvknSwVersion::kPartition);
  EXPECT_STREQ(engine.record().product.text(), "Orvane");
  EXPECT_STREQ(engine.archivePath().text(), archive.c_str());
  // Reset forgets the path and the record, which is also the state a refused archive must leave.
  engine.reset();
  EXPECT_TRUE(engine.archivePath().isEmpty());
  EXPECT_EQ(engine.record().kind, QNTvknSwVersion::kNone);
}

TEST_F(UpdateEngine, MembersMayStandInAnyOrderBesideOthers) {
  ArchiveMaker maker(root_, "order");
  // An unrelated member comes first and the image before the record, so the reader can rely
  // neither on position nor on there being just two members.
  maker.member("README", "other member");
  maker.image(5000);
  maker.version(versionText("fullimage"));
  RecordingEngine engine;
  EXPECT_EQ(engine.openArchive(maker.archive("/tmp/order.tgz").c_str()), 0);
  EXPECT_EQ(engine.imageSize(), 5000);
}

TEST_F(UpdateEngine, RefusesBadArchives) {
  ArchiveMaker noImage(root_, "noimage");
  noImage.version(versionText("partition"));
  ArchiveMaker noVersion(root_, "noversion");
  noVersion.image(1000);
  ArchiveMaker badLine(root_, "badline");
  badLine.version("SoftwareUpdateArchive V2\nOrvane\nV1\n2014-03-19\npartition\n");
  badLine.image(1000);
  ArchiveMaker cutImage(root_, "cutimage");
  cutImage.version(versionText("partition"));
  cutImage.image(100000);
  // Cut before packing: the outer archive is sound and just the inner stream ends early, which
  // gives kImageIncomplete where a cut archive gives kUnreadable.
  mustRun({"truncate", "-s", "50000", cutImage.real("image.gz")});
  ArchiveMaker emptyImage(root_, "emptyimage");
  emptyImage.version(versionText("partition"));
  emptyImage.image(0);
  // The outer stream intact, the image inside it damaged: with a sound record the image
  // is unreadable, with a malformed one the record is reported first.
  const char* flipImage = "printf '\\001' | dd of=\"$1\" bs=1 seek=5000 conv=notrunc 2>/dev/null";
  ArchiveMaker badImage(root_, "badimage");
  badImage.version(versionText("partition"));
  badImage.image(100000);
  qntest::mustPipe(flipImage, {badImage.real("image.gz")});
  ArchiveMaker badBoth(root_, "badboth");
  badBoth.version("SoftwareUpdateArchive V2\nOrvane\nV1\n2014-03-19\npartition\n");
  badBoth.image(100000);
  qntest::mustPipe(flipImage, {badBoth.real("image.gz")});
  ArchiveMaker bigVersion(root_, "bigversion");
  // A valid record with 2000 characters behind it, so the length of the member is what makes it
  // malformed.
  bigVersion.version(versionText("partition") + std::string(2000, '#'));
  bigVersion.image(1000);

  const std::string good = makeArchive("partition", 100000, "good");
  const std::string goodReal = root_.real(good);
  // Two gzip streams in a row are valid gzip, and common tools unpack both, but an update archive
  // must consist of one.
  mustPipe("cat \"$1\" \"$1\" > \"$2\"", {goodReal, root_.real("/tmp/twice.tgz")});
  mustPipe("head -c 60000 \"$1\" > \"$2\"", {goodReal, root_.real("/tmp/cut.tgz")});
  // notrunc keeps everything after the changed byte, so the archive has its full length and one
  // wrong byte in the middle.
  mustPipe(
      "cp \"$1\" \"$2\" && printf '\\001' | dd of=\"$2\" bs=1 seek=50000 conv=notrunc 2>/dev/null",
      {goodReal, root_.real("/tmp/flipped.tgz")});
  mustRun({"cp", noImage.real("version.txt"), root_.real("/tmp/plain.txt")});

  struct Case {
    const char* name;
    std::string path;
    int expected;
  };
  const Case cases[] = {
      {"no image.gz", noImage.archive("/tmp/noimage.tgz"), QNNupdateError::kImageIncomplete},
      {"no version.txt", noVersion.archive("/tmp/noversion.tgz"), QNNupdateError::kMalformed},
      {"bad first line", badLine.archive("/tmp/badline.tgz"), QNNupdateError::kMalformed},
      {"image.gz cut short", cutImage.archive("/tmp/cutimage.tgz"),
       QNNupdateError::kImageIncomplete},
      {"empty image", emptyImage.archive("/tmp/emptyimage.tgz"), QNNupdateError::kImageSize},
      {"oversized version.txt", bigVersion.archive("/tmp/bigversion.tgz"),
       QNNupdateError::kMalformed},
      {"damaged image", badImage.archive("/tmp/badimage.tgz"), QNNupdateError::kUnreadable},
      {"damaged image, bad record", badBoth.archive("/tmp/badboth.tgz"),
       QNNupdateError::kMalformed},
      {"not gzip", "/tmp/plain.txt", QNNupdateError::kUnreadable},
      {"missing file", "/tmp/none.tgz", QNNupdateError::kUnreadable},
      {"archive cut short", "/tmp/cut.tgz", QNNupdateError::kUnreadable},
      {"two gzip members", "/tmp/twice.tgz", QNNupdateError::kUnreadable},
      {"corrupted byte", "/tmp/flipped.tgz", QNNupdateError::kUnreadable},
      {"empty path", "", QNNupdateError::kBadArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so the empty path and record below cannot be left from a reset
    // in an earlier one.
    RecordingEngine engine;
    EXPECT_EQ(engine.openArchive(c.path.c_str()), c.expected);
    EXPECT_TRUE(engine.archivePath().isEmpty());
    EXPECT_EQ(engine.record().kind, QNTvknSwVersion::kNone);
  }
}

TEST_F(UpdateEngine, ProgramsBlockByBlockWithProgress) {
  const std::string archive = makeArchive("partition", 250000);
  makeDevice("/dev/sda6", 300000);
  RecordingEngine engine;
  ASSERT_EQ(engine.openArchive(archive.c_str()), 0);
  EXPECT_EQ(engine.program(archive.c_str(), "/dev/sda6", 0), 0);
  // The steps come from blocks of 102400 bytes: 102400 of 250000 is 40.96 and 204800 is 81.92,
  // both rounded down, and the short last block completes 100.
  EXPECT_EQ(engine.seen, (std::vector<int32_t>{40, 81, 100}));
  EXPECT_EQ(engine.percent(), 100);
  EXPECT_GT(engine.duration(), -1);
  EXPECT_EQ(cmpImage("/dev/sda6"), 0);
  // The rest of the device is left as it was.
  EXPECT_EQ(mustPipe("tail -c 50000 \"$1\" | tr -d '\\000' | wc -c", {root_.real("/dev/sda6")}),
            "0\n");
}

TEST_F(UpdateEngine, ProgramsFromAnOffset) {
  const std::string archive = makeArchive("partition", 1000);
  makeDevice("/dev/sda6", 5000);
  RecordingEngine engine;
  ASSERT_EQ(engine.openArchive(archive.c_str()), 0);
  ASSERT_EQ(engine.program(archive.c_str(), "/dev/sda6", 4096), 0);
  int status = -1;
  // cmp skips 0 bytes of the image and 4096 of the device, so byte 0 of the image must stand at
  // the offset.
  qntest::commandOutput({"cmp", "-n", "1000", imageReal_, root_.real("/dev/sda6"), "0", "4096"},
                        &status);
  EXPECT_EQ(status, 0);
}

TEST_F(UpdateEngine, SimulatedProgrammingOnlyWaits) {
  const std::string archive = makeArchive("partition", 204800);
  makeDevice("/dev/sda6", 204800);
  RecordingEngine engine;
  ASSERT_EQ(engine.openArchive(archive.c_str()), 0);
  // The time is in milliseconds and is spread over the blocks: 204800 bytes are two blocks, so
  // 5000 becomes two waits of 2500000 microseconds, with progress at 50 and 100.
  engine.setSimulatedTime(5000);
  EXPECT_EQ(engine.program(archive.c_str(), "/dev/sda6", 0), 0);
  EXPECT_EQ(engine.pauses, (std::vector<int64_t>{2500000, 2500000}));
  EXPECT_EQ(engine.seen, (std::vector<int32_t>{50, 100}));
  // Deleting all zero bytes leaves nothing, so no byte of the image reached the device.
  EXPECT_EQ(mustPipe("tr -d '\\000' < \"$1\" | wc -c", {root_.real("/dev/sda6")}), "0\n");
}

// While it only simulates, the engine holds the device open for reading alone: even a
// write through that very descriptor fails, and the device stays as it was.
TEST_F(UpdateEngine, SimulatedProgrammingCannotChangeTheDevice) {
  // Acts from inside pause, the moment when the engine has the device open.
  class Probe : public RecordingEngine {
   public:
    std::string device;
    int writes = 0;
    int refused = 0;

   protected:
    void pause(int64_t) override {
      for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // Each entry links to the file its descriptor refers to, which finds the engine's own
        // descriptor. The error code keeps an unreadable entry from throwing; its empty path
        // matches no device.
        if (std::filesystem::read_symlink(e.path(), ec).string() != device) continue;
        const int fd = std::stoi(e.path().filename().string());
        ++writes;
        // Writing to a descriptor opened for reading fails with EBADF. Another error would not
        // count as refused, and the totals would differ.
        if (write(fd, "x", 1) < 0 && errno == EBADF) ++refused;
      }
    }
  };
  const std::string archive = makeArchive("fullimage", 300000);
  // Random content, so that a block of zeros written by mistake would change the checksum too.
  mustPipe("head -c 400000 /dev/urandom > \"$1\"", {root_.real("/dev/sdb")});
  // A full image needs a readable mount table without partitions of the disk; a missing table is
  // an error of its own.
  root_.writeFile("/etc/mtab", "");
  const std::string before = mustRun({"sha256sum", root_.real("/dev/sdb")});
  Probe engine;
  // The links in /proc show real paths, so the unit path would never match.
  engine.device = root_.real("/dev/sdb");
  ASSERT_EQ(engine.openArchive(archive.c_str()), 0);
  engine.setSimulatedTime(10000);
  ASSERT_EQ(engine.programFullImage("/dev/sdb"), 0);
  // Without this check the next one would hold as 0 equals 0 if the descriptor had not been found.
  EXPECT_GT(engine.writes, 0);
  EXPECT_EQ(engine.writes, engine.refused);
  EXPECT_EQ(before, mustRun({"sha256sum", root_.real("/dev/sdb")}));
}

TEST_F(UpdateEngine, ProgramRefusals) {
  const std::string archive = makeArchive("partition", 1000);
  RecordingEngine engine;
  ASSERT_EQ(engine.openArchive(archive.c_str()), 0);
  // The device file does not exist yet, and programming must refuse it instead of creating it.
  EXPECT_EQ(engine.program(archive.c_str(), "/dev/sda6", 0), QNNupdateError::kCannotOpenDevice);
  EXPECT_EQ(engine.percent(), 0);
  makeDevice("/dev/sda6", 1000);
  // With the device in place, these two fail for the archive: an empty path is refused with
  // kCannotOpen, a missing file shows up as an error of the pipe that reads it.
  EXPECT_EQ(engine.program("", "/dev/sda6", 0), QNNupdateError::kCannotOpen);
  EXPECT_EQ(engine.program("/tmp/none.tgz", "/dev/sda6", 0), QNNpipeError::kFileNotOpen);
  // Off the unit a path outside the root, or anything but an image file, is never opened.
  EXPECT_EQ(engine.program(archive.c_str(), "/dev/null", 0), QNNupdateError::kCannotOpenDevice);
  EXPECT_EQ(engine.program(archive.c_str(), "relative", 0), QNNupdateError::kCannotOpenDevice);
}

TEST_F(UpdateEngine, ProgramTargetByKind) {
  struct Case {
    const char* kind;
    int expected;
  };
  const Case cases[] = {
      {"appfiles", QNNupdateError::kAppFiles}, {"fullimage", 0}, {"partition", 0}};
  makeDevice("/dev/sda", 2000);
  root_.writeFile("/etc/mtab", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The full image's re-read finds no table in its image and drops the partitions.
    makeDevice("/dev/sda6", 2000);
    RecordingEngine engine;
    ASSERT_EQ(engine.openArchive(makeArchive(c.kind, 1000, c.kind).c_str()), 0);
    // A full image goes to the whole disk, a partition image to one partition.
    const char* target = std::string(c.kind) == "fullimage" ? "/dev/sda" : "/dev/sda6";
    EXPECT_EQ(engine.programTarget(target), c.expected);
    // An empty target is a bad argument for each kind, even for appfiles, which is refused for its
    // kind when a target is given.
    EXPECT_EQ(engine.programTarget(""), QNNupdateError::kBadArgument);
  }
  RecordingEngine none;
  EXPECT_EQ(none.programTarget("/dev/sda6"), QNNupdateError::kNotReady);
  EXPECT_EQ(none.programAppFiles("/dev/sda6"), QNNupdateError::kNotReady);
  EXPECT_NE(
      std::find(root_.actions().begin(), root_.actions().end(), "blockdev --rereadpt /dev/sda"),
      root_.actions().end());
}

TEST_F(UpdateEngine, KindMustFitTheOperation) {
  RecordingEngine engine;
  // No device file is made in this test, yet the answer is kWrongKind: the kind is checked before
  // the target is opened.
  ASSERT_EQ(engine.openArchive(makeArchive("partition", 1000).c_str()), 0);
  EXPECT_EQ(engine.programFullImage("/dev/sda"), QNNupdateError::kWrongKind);
  EXPECT_EQ(engine.programAppFiles("/flash/alt"), QNNupdateError::kWrongKind);
  RecordingEngine full;
  ASSERT_EQ(full.openArchive(makeArchive("fullimage", 1000, "full").c_str()), 0);
  EXPECT_EQ(full.programPartition("/dev/sda6"), QNNupdateError::kWrongKind);
}

TEST_F(UpdateEngine, FullImageNeedsEveryPartitionUnmounted) {
  makeDevice("/dev/sda", 2000);
  // A single mounted partition is enough to block the disk, here sda2 for /dev/sda.
  root_.writeFile("/etc/mtab", "/dev/sda2 /flash/conf ext3 rw 0 0\n");
  RecordingEngine engine;
  ASSERT_EQ(engine.openArchive(makeArchive("fullimage", 1000).c_str()), 0);
  EXPECT_EQ(engine.programFullImage("/dev/sda"), QNNupdateError::kStillMounted);
  EXPECT_TRUE(engine.seen.empty());
  // Without the table the engine cannot tell whether something is mounted, so it refuses instead
  // of assuming that nothing is.
  std::remove(root_.real("/etc/mtab").c_str());
  EXPECT_EQ(engine.programFullImage("/dev/sda"), QNNmountError::kNoTable);
}

TEST_F(UpdateEngine, PartitionThatStaysMountedIsNotWritten) {
  makeDevice("/dev/sda6", 2000);
  root_.writeFile("/etc/mtab", "/dev/sda6 /flash/alt ext3 ro 0 0\n");
  // Names a mount point that the simulated unmount finds busy. Once this file is gone, the same
  // call unmounts the bank itself and programs it.
  root_.writeFile(platform::kSimBusyMountsPath, "/flash/alt\n");
  RecordingEngine engine;
  ASSERT_EQ(engine.openArchive(makeArchive("partition", 1000).c_str()), 0);
  EXPECT_EQ(engine.programPartition("/dev/sda6"), QNNmountError::kStillMounted);
  EXPECT_TRUE(engine.seen.empty());
  std::remove(root_.real(platform::kSimBusyMountsPath).c_str());
  EXPECT_EQ(engine.programPartition("/dev/sda6"), 0);
  EXPECT_EQ(cmpImage("/dev/sda6"), 0);
}

TEST_F(UpdateEngine, ArchiveFilesCanBeRemoved) {
  RecordingEngine engine;
  const std::string archive = makeArchive("partition", 1000);
  ASSERT_EQ(engine.openArchive(archive.c_str()), 0);
  // Removes the file but keeps the path in the engine, whereas discardArchive clears the path as
  // well.
  engine.deleteArchive();
  EXPECT_FALSE(root_.readFile(archive).size());
  EXPECT_FALSE(engine.archivePath().isEmpty());
  engine.discardArchive();
  EXPECT_TRUE(engine.archivePath().isEmpty());
}

// A member that the update reads, twice: the check would see the one, programming both.
TEST_F(UpdateEngine, RefusesAMemberItReadsTwice) {
  ArchiveMaker twoImages(root_, "twoimages");
  twoImages.version(versionText("partition"));
  twoImages.image(1000);
  // The packed image is read back from the maker's source folder and added again under the same
  // name, which a tar archive permits.
  twoImages.member("image.gz", root_.readFile("/tmp/src-twoimages/image.gz"));
  ArchiveMaker twoRecords(root_, "tworecords");
  twoRecords.version(versionText("partition"));
  twoRecords.image(1000);
  twoRecords.version(versionText("partition"));
  for (const std::string& archive :
       {twoImages.archive("/tmp/twoimages.tgz"), twoRecords.archive("/tmp/tworecords.tgz")}) {
    SCOPED_TRACE(archive);
    RecordingEngine engine;
    EXPECT_EQ(engine.openArchive(archive.c_str()), QNNupdateError::kUnreadable);
    EXPECT_TRUE(engine.archivePath().isEmpty());
  }
}

// An image larger than its target is refused before the target is unmounted or written.
TEST_F(UpdateEngine, AnImageLargerThanItsTargetWritesNothing) {
  makeDevice("/dev/sda", 150000);
  makeDevice("/dev/sda6", 150000);
  const std::string mounts = "/dev/sda6 /flash/alt ext3 ro 0 0\n";
  root_.writeFile("/etc/mtab", mounts);
  RecordingEngine bank;
  // One byte more than the device holds, the smallest image that must be refused.
  ASSERT_EQ(bank.openArchive(makeArchive("partition", 150001, "bank").c_str()), 0);
  EXPECT_EQ(bank.checkFits("/dev/sda6"), QNNupdateError::kImageSize);
  EXPECT_EQ(bank.programPartition("/dev/sda6"), QNNupdateError::kImageSize);
  // The unchanged table shows that the size was checked before the bank was unmounted.
  EXPECT_EQ(root_.readFile("/etc/mtab"), mounts);
  // Emptied so that a mounted partition cannot be the reason for the full image's refusal.
  root_.writeFile("/etc/mtab", "");
  RecordingEngine full;
  ASSERT_EQ(full.openArchive(makeArchive("fullimage", 200000, "full").c_str()), 0);
  EXPECT_EQ(full.programFullImage("/dev/sda"), QNNupdateError::kImageSize);
  for (const RecordingEngine* engine : {&bank, &full}) EXPECT_TRUE(engine->seen.empty());
  for (const char* device : {"/dev/sda", "/dev/sda6"}) {
    // A plain file would grow if written past its end, so the size is checked as well as the
    // content.
    EXPECT_EQ(std::filesystem::file_size(root_.real(device)), 150000u);
    EXPECT_EQ(mustPipe("tr -d '\\000' < \"$1\" | wc -c", {root_.real(device)}), "0\n");
  }
  // Returns the size or an error code in the same value, so a caller must check for an error
  // before using it as a size.
  EXPECT_EQ(QNTvknSwUpdate::deviceSize("/dev/sda6"), 150000);
  EXPECT_EQ(QNTvknSwUpdate::deviceSize("/dev/none"), QNNupdateError::kCannotOpenDevice);
  // One that fills it exactly fits.
  RecordingEngine exact;
  ASSERT_EQ(exact.openArchive(makeArchive("partition", 150000, "exact").c_str()), 0);
  EXPECT_EQ(exact.checkFits("/dev/sda6"), 0);
}

// The check reads the partition table at the start of the image as a re-read would.
TEST_F(UpdateEngine, TheCheckReadsTheImagesPartitionTable) {
  const qntest::UpdateArchive& unit = qntest::updateArchive();
  ASSERT_FALSE(unit.image.empty());
  std::filesystem::copy_file(unit.archive, root_.real("/tmp/unit.tgz"));
  RecordingEngine engine;
  ASSERT_EQ(engine.openArchive("/tmp/unit.tgz"), 0);
  std::vector<int> expected;
  for (const qntest::UpdateArchive::Range& r : unit.partitions) expected.push_back(r.number);
  EXPECT_EQ(engine.imagePartitions(), expected);
  // The fixed numbers back up the comparison above, which would also hold if both lists were
  // empty.
  EXPECT_EQ(engine.imagePartitions(), (std::vector<int>{1, 2, 3, 5, 6}));
  RecordingEngine random;
  ASSERT_EQ(random.openArchive(makeArchive("fullimage", 300000).c_str()), 0);
  // An image without a partition table gives an empty list and not an error, so openArchive
  // accepts it all the same.
  EXPECT_TRUE(random.imagePartitions().empty());
}

}  // namespace
