// Archives written by QNTzipfile, checked with unzip -t, zipinfo and python3's zipfile.
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "QNFTlib/zip/QNTzipErrors.h"
#include "QNFTlib/zip/QNTzipfile.h"
#include "ZipChecks.h"
#include "support/UnitRoot.h"

namespace {

// One line per entry: name, method (0 stored, 8 deflated), size, the local date and
// time; then the content of the entry named in argv[2].
constexpr const char* kLister = R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    print(i.filename, i.compress_type, i.file_size, '%04d-%02d-%02d %02d:%02d:%02d' % i.date_time)
if len(sys.argv) > 2: sys.stdout.write(z.read(sys.argv[2]).decode())
)";

class QNTzipfileArchive : public ::testing::Test {
 protected:
  void SetUp() override { root_.writeFile("/tmp/list.py", kLister); }
  // Runs kLister on the archive, which also checks the CRCs through testzip. When an entry is
  // named, its content follows the list.
  std::string list(const std::string& archive, const std::string& entry = "") {
    return ziptest::runLister(root_, "/tmp/list.py", archive, entry);
  }
  void unzipTest(const std::string& archive) { ziptest::expectUnzipTestPasses(root_, archive); }
  bool exists(const std::string& path) {
    struct stat st {};
    return stat(root_.real(path).c_str(), &st) == 0;
  }
  // A file's modification time set to a local time with even seconds (the archive
  // keeps two-second steps).
  void setLocalTime(const std::string& path, int year, int month, int day, int hour, int minute,
                    int second) {
    // tm counts years from 1900 and months from 0, so March 2021 is 121 and 2. The -1 in tm_isdst
    // lets mktime find out whether summer time applies.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const utimbuf times{std::mktime(&local), std::mktime(&local)};
    ASSERT_EQ(utime(root_.real(path).c_str(), &times), 0);
  }
  // Leaves out the seconds, so that a time taken around a write can be compared with the one in
  // the archive.
  static std::string nowMinute() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
  }
  qntest::UnitRoot root_;
};

TEST_F(QNTzipfileArchive, StripsFoldersAndKeepsTimes) {
  root_.writeFile("/flash/conf/dovuvez.conf", "record bytes\n");
  root_.writeFile("/flash/conf/interfaces", "auto lo\n");
  setLocalTime("/flash/conf/dovuvez.conf", 2021, 3, 4, 5, 6, 8);
  setLocalTime("/flash/conf/interfaces", 2019, 12, 31, 23, 59, 58);
  const std::string block = "memory block";
  QNTzipfile zip;
  // The folder part is cut from the names of files and of memory members alike: "diag/mem.txt" is
  // listed as mem.txt.
  zip.stripFolders = 1;
  zip.addFile("/flash/conf/dovuvez.conf");
  zip.addFile("/flash/conf/interfaces");
  zip.addData("diag/mem.txt", block.data(), static_cast<int32_t>(block.size()));
  // A null pointer with length 0 is a valid empty member, while one with length 5 is ignored, as a
  // later test shows.
  zip.addData("empty.txt", nullptr, 0);
  EXPECT_EQ(zip.memberCount(), 4);
  // Taken on both sides of the write: when the minute changes in between, a memory member may
  // carry either of the two.
  const std::string before = nowMinute();
  ASSERT_EQ(zip.write("/tmp/conf.zip", true), 0);
  const std::string after = nowMinute();
  // A finished write empties the list, so another archive needs its members added again.
  EXPECT_EQ(zip.memberCount(), 0);
  unzipTest("/tmp/conf.zip");
  const std::string listed = list("/tmp/conf.zip", "dovuvez.conf");
  EXPECT_EQ(listed.substr(0, listed.find("mem.txt")),
            "dovuvez.conf 8 13 2021-03-04 05:06:08\ninterfaces 8 8 2019-12-31 23:59:58\n");
  // Memory members carry the time they were written.
  for (const std::string entry : {"mem.txt 8 12 ", "empty.txt 8 0 "}) {
    EXPECT_TRUE(listed.find(entry + before) != std::string::npos ||
                listed.find(entry + after) != std::string::npos)
        << listed;
  }
  EXPECT_EQ(listed.substr(listed.rfind('\n') + 1), "");
  EXPECT_NE(listed.find("\nrecord bytes\n"), std::string::npos);
  const std::string names = qntest::commandOutput({"zipinfo", "-1", root_.real("/tmp/conf.zip")});
  EXPECT_EQ(names, "dovuvez.conf\ninterfaces\nmem.txt\nempty.txt\n");
}

TEST_F(QNTzipfileArchive, LevelsAndBaseFolder) {
  root_.writeFile("/flash/conf/a/one.txt", std::string(1000, '1'));
  struct Case {
    int level;
    int method;
    std::string zipinfoMethod;
  };
  // The third column is zipinfo's short name: stor for stored, and defS, defF, defN and defX for
  // superfast, fast, normal and maximum deflation. The levels outside 0 to 9, here -1, 10 and -7,
  // come out as normal.
  const Case cases[] = {{0, 0, "stor"},  {1, 8, "defS"},  {2, 8, "defF"}, {9, 8, "defX"},
                        {-1, 8, "defN"}, {10, 8, "defN"}, {-7, 8, "defN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    QNTzipfile zip;
    zip.level = c.level;
    zip.baseFolder = "/flash/conf";
    zip.addFile("a/one.txt");
    ASSERT_EQ(zip.write("/tmp/level.zip", true), 0);
    unzipTest("/tmp/level.zip");
    const std::string listed = list("/tmp/level.zip");
    // Cuts the line before the year, which begins with " 20", so the changing date takes no part
    // in the comparison.
    EXPECT_EQ(listed.substr(0, listed.find(" 20")),
              "a/one.txt " + std::to_string(c.method) + " 1000");
    const std::string info = qntest::commandOutput({"zipinfo", root_.real("/tmp/level.zip")});
    EXPECT_NE(info.find(" " + c.zipinfoMethod + " "), std::string::npos) << info;
  }
}

TEST_F(QNTzipfileArchive, MissingSources) {
  root_.writeFile("/flash/conf/there.txt", "here");
  // Makes sub a folder, so that addFile("sub") names something that exists but cannot be packed.
  root_.writeFile("/flash/conf/sub/x", "x");
  // true has to come first: the other run leaves its archive behind, and the check that no archive
  // exists would then fail.
  for (bool failOnMissing : {true, false}) {
    SCOPED_TRACE(failOnMissing);
    QNTzipfile zip;
    zip.baseFolder = "/flash/conf/";
    zip.addFile("there.txt");
    zip.addFile("missing.txt");
    zip.addFile("sub");  // not a regular file
    zip.addData("mem.txt", "m", 1);
    const int result = zip.write("/tmp/missing.zip", failOnMissing);
    // The list is emptied even when a missing source makes the write fail, unlike the refusals in
    // the next test.
    EXPECT_EQ(zip.memberCount(), 0);
    if (failOnMissing) {
      EXPECT_EQ(result, kZipCannotOpen);
      EXPECT_FALSE(exists("/tmp/missing.zip"));
    } else {
      EXPECT_EQ(result, 0);
      unzipTest("/tmp/missing.zip");
      const std::string listed = list("/tmp/missing.zip");
      EXPECT_EQ(listed.find("missing"), std::string::npos);
      EXPECT_EQ(listed.find("sub"), std::string::npos);
      // rfind from position 0 tests for a prefix, so there.txt has to be the first entry listed.
      EXPECT_EQ(listed.rfind("there.txt 8 4 ", 0), 0u) << listed;
      EXPECT_NE(listed.find("\nmem.txt 8 1 "), std::string::npos) << listed;
    }
  }
}

TEST_F(QNTzipfileArchive, RefusedBeforeAnythingIsCreated) {
  struct Case {
    const char* name;
    const char* base;
    int result;
  };
  // The bad name is added after good.txt, so the absence of an archive shows that the names are
  // checked before the file is created.
  const Case cases[] = {
      {"", "", kZipBadName},
      {" lead.txt", "", kZipBadName},
      {"/abs.txt", "/flash/conf", kZipBadName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNTzipfile zip;
    zip.baseFolder = c.base;
    zip.addData("good.txt", "g", 1);
    zip.addData(c.name, "x", 1);
    EXPECT_EQ(zip.write("/tmp/refused.zip", false), c.result);
    EXPECT_FALSE(exists("/tmp/refused.zip"));
    EXPECT_EQ(zip.memberCount(), 2);  // nothing was created, so the list stays
  }
  QNTzipfile none;
  // A write without members is refused and does not produce an empty archive.
  EXPECT_EQ(none.write("/tmp/none.zip", false), kZipBadArgument);
  none.addData("x", "x", 1);
  EXPECT_EQ(none.write("", false), kZipBadArgument);
  // Ignored members: a negative length, or bytes promised without data.
  QNTzipfile ignored;
  ignored.addData("neg", "x", -1);
  ignored.addData("null", nullptr, 5);
  EXPECT_EQ(ignored.memberCount(), 0);
  // An archive that cannot be created keeps its members.
  QNTzipfile uncreated;
  uncreated.addData("x", "x", 1);
  EXPECT_EQ(uncreated.write("/tmp/no/such/dir/x.zip", false), kZipCannotCreate);
  // The member is kept, so the caller can write again to another path without adding it once more.
  EXPECT_EQ(uncreated.memberCount(), 1);
}

TEST_F(QNTzipfileArchive, WriteFailureIsReported) {
  // /dev/full takes the archive until its buffers reach the device, when the entry is
  // finished: that first failure is the result.
  QNTzipfile zip;
  zip.addData("x.txt", "some bytes", 10);
  EXPECT_EQ(zip.write("/dev/full", false), kZipCannotCloseEntry);
  // The device could be opened, so the list is emptied, in contrast to the archive above that
  // could not be created.
  EXPECT_EQ(zip.memberCount(), 0);
  struct stat st {};
  EXPECT_EQ(stat("/dev/full", &st), 0) << "a device is never removed";
}

}  // namespace
