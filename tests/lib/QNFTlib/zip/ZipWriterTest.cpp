// The zip writer's entry names and results, with the archives checked by unzip -t and
// read back by python3's zipfile.
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/zip/QNTzipWriter.h"
#include "ZipChecks.h"
#include "support/UnitRoot.h"

namespace {

// "name size" of every entry, then the content of the entry named in argv[2].
constexpr const char* kLister = R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist(): print(i.filename, i.file_size)
if len(sys.argv) > 2: sys.stdout.write(z.read(sys.argv[2]).decode())
)";

// Keeps a fresh root for each test, since gtest builds a new fixture object per TEST_F. The writer
// is given unit paths, while the real tools run on what root_.real() makes of them.
class ZipWriter : public ::testing::Test {
 protected:
  void SetUp() override { root_.writeFile("/tmp/list.py", kLister); }
  std::string list(const std::string& archive, const std::string& entry = "") {
    return ziptest::runLister(root_, "/tmp/list.py", archive, entry);
  }
  void unzipTest(const std::string& archive) { ziptest::expectUnzipTestPasses(root_, archive); }
  qntest::UnitRoot root_;
};

TEST_F(ZipWriter, EntryNames) {
  root_.writeFile("/flash/conf/dovuvez.conf", "key=value\n");
  root_.writeFile("/tmp/logs/a.txt", "log a\n");
  QNTzipWriter zip("/tmp/out.zip");
  ASSERT_TRUE(zip.isOpen());
  // With -1 as offset only the last path component becomes the entry name, so the directories are
  // absent from the listing below.
  EXPECT_TRUE(zip.addFile("/flash/conf/dovuvez.conf", -1, -1));
  // The source path is a unit path; its backslash form names the same entry rules.
  const std::string logs = root_.real("/tmp/logs");
  EXPECT_TRUE(zip.addFileAs((logs + "/a.txt").c_str(), "logs\\a.txt", 6));
  EXPECT_TRUE(zip.addDirectory("logs"));
  EXPECT_TRUE(zip.addDirectory("more\\"));
  EXPECT_TRUE(zip.addMemory("packet log", 10, "diag\\packets.bin", 0));
  // A zero length, a null buffer, a path ending in a slash, a missing file and an empty directory
  // name are each refused. None of them may leave an entry behind, which the full listing below
  // proves.
  EXPECT_FALSE(zip.addMemory("x", 0, "empty.bin", -1));
  EXPECT_FALSE(zip.addMemory(nullptr, 3, "null.bin", -1));
  EXPECT_FALSE(zip.addFile("/tmp/logs/", -1, -1));
  EXPECT_FALSE(zip.addFile("/tmp/missing.txt", -1, -1));
  EXPECT_FALSE(zip.addDirectory(""));
  EXPECT_TRUE(zip.close());
  unzipTest("/tmp/out.zip");
  // Entries come back in the order they were added. Directories end in one slash whether or not
  // the caller gave one, and backslashes become slashes. Sizes are byte counts: "key=value\n" is
  // 10.
  EXPECT_EQ(list("/tmp/out.zip", "dovuvez.conf"),
            "dovuvez.conf 10\nlogs/a.txt 6\nlogs/ 0\nmore/ 0\ndiag/packets.bin 10\nkey=value\n");
}

TEST_F(ZipWriter, NameOffsets) {
  const std::string dir = root_.real("/tmp/src");
  root_.writeFile("/tmp/src/logs/a.txt", "a");
  // A relative path with a backslash, taken from the root's directory.
  const std::string relative = "logs\\a.txt";
  int copied = -1;
  // A backslash is an ordinary file name character here, so cp makes a second file beside logs/.
  // Both spellings of the path then exist with the same content.
  qntest::commandOutput({"cp", dir + "/logs/a.txt", dir + "/" + relative}, &copied);
  ASSERT_EQ(copied, 0);
  QNTzipWriter zip(nullptr);
  EXPECT_FALSE(zip.isOpen());
  EXPECT_FALSE(zip.addMemory("x", 1, "x", -1));
  ASSERT_TRUE(zip.open("/tmp/offsets.zip"));
  const std::string full = dir + "/" + relative;
  // The offset skips the directory and its slash, leaving logs\a.txt; five more characters skip
  // "logs\" as well and leave a.txt.
  const int base = static_cast<int>(dir.size()) + 1;
  EXPECT_TRUE(zip.addFile(full.c_str(), base, -1));
  EXPECT_TRUE(zip.addFile(full.c_str(), base + 5, -1));
  EXPECT_TRUE(zip.close());
  EXPECT_FALSE(zip.close());
  unzipTest("/tmp/offsets.zip");
  EXPECT_EQ(list("/tmp/offsets.zip"), "logs/a.txt 1\na.txt 1\n");
}

TEST_F(ZipWriter, DestroyedWithoutCloseLeavesACompleteArchive) {
  {
    QNTzipWriter zip("/tmp/auto.zip");
    ASSERT_TRUE(zip.addMemory("abc", 3, "abc.txt", -1));
  }
  unzipTest("/tmp/auto.zip");
  EXPECT_EQ(list("/tmp/auto.zip", "abc.txt"), "abc.txt 3\nabc");
}

TEST_F(ZipWriter, FailuresAreReported) {
  QNTzipWriter missing("/tmp/no/such/dir/x.zip");
  EXPECT_FALSE(missing.isOpen());
  EXPECT_FALSE(missing.addMemory("x", 1, "x", -1));
  EXPECT_FALSE(missing.addDirectory("d"));
  // /dev/full opens normally but fails writes for lack of space, so the error must surface by
  // close(). The result of addMemory is left unchecked.
  QNTzipWriter full("/dev/full");
  ASSERT_TRUE(full.isOpen());
  full.addMemory("some bytes", 10, "x.txt", -1);
  EXPECT_FALSE(full.close());
  QNTzipWriter names("/tmp/names.zip");
  // Absolute names and names with a drive prefix are refused, yet the archive without entries
  // still closes successfully.
  EXPECT_FALSE(names.addMemory("x", 1, "/abs.txt", -1));
  EXPECT_FALSE(names.addMemory("x", 1, "c:x.txt", -1));
  EXPECT_TRUE(names.close());
}

}  // namespace
