// The record ring in memory and through its ring file.
#include <cstring>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "QNFTlib/ring/QNTrecordRing.h"
#include "QNFTlib/ring/QNTringErrors.h"
#include "support/UnitRoot.h"

namespace {

constexpr char kRingFile[] = "/flash/conf/history.ring";

// The records as text, oldest first, each cut to the record size.
std::string contents(QNTrecordRing& ring) {
  std::string s;
  for (int i = 0; i < ring.count(); ++i) {
    if (!s.empty()) s += ",";
    s += std::string(reinterpret_cast<const char*>(ring.at(i)), ring.recordSize());
  }
  return s;
}

void addAll(QNTrecordRing& ring, std::initializer_list<const char*> records) {
  for (const char* r : records) ring.add(r);
}

TEST(RecordRing, KeepsTheNewestRecords) {
  QNTrecordRing ring(2, 3);
  addAll(ring, {"r1", "r2"});
  EXPECT_EQ(contents(ring), "r1,r2");
  addAll(ring, {"r3", "r4"});
  EXPECT_EQ(contents(ring), "r2,r3,r4");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ring.at(2)), 2), "r4");
  EXPECT_EQ(ring.at(3), nullptr);
  EXPECT_EQ(ring.at(-1), nullptr);
  ring.add(nullptr);
  EXPECT_EQ(contents(ring), "r2,r3,r4");
  ring.reset(2, 2);
  EXPECT_EQ(ring.count(), 0);
}

TEST(RecordRing, WithoutStorageNothingIsKept) {
  for (auto [size, slots] : {std::pair{0, 3}, std::pair{2, 0}, std::pair{-1, -1}}) {
    QNTrecordRing ring(size, slots);
    ring.add("r1");
    EXPECT_EQ(ring.count(), 0);
    EXPECT_EQ(ring.at(0), nullptr);
  }
}

class RecordRingFileTest : public ::testing::Test {
 protected:
  qntest::UnitRoot root_;
};

// The file holds the records oldest first and nothing else, and reading it back
// gives a full ring of as many slots as it has records.
TEST_F(RecordRingFileTest, SaveAndLoad) {
  QNTrecordRing ring(2, 3);
  addAll(ring, {"r1", "r2", "r3", "r4"});
  ASSERT_EQ(ring.save(kRingFile), 0);
  EXPECT_EQ(root_.readFile(kRingFile), "r2r3r4");
  EXPECT_EQ(qntest::commandOutput(
                {"python3", "-c",
                 "import sys; d=open(sys.argv[1],'rb').read(); print(len(d), d[:2].decode())",
                 root_.real(kRingFile)}),
            "6 r2\n");
  QNTrecordRing loaded(2, 10);
  ASSERT_TRUE(loaded.load(kRingFile));
  EXPECT_EQ(loaded.slots(), 3);
  EXPECT_EQ(contents(loaded), "r2,r3,r4");
  loaded.add("r5");
  EXPECT_EQ(contents(loaded), "r3,r4,r5");
}

TEST_F(RecordRingFileTest, SaveReplacesTheOldFileAndLeavesNoTemporaryBehind) {
  root_.writeFile(kRingFile, "old contents that are longer");
  QNTrecordRing ring(2, 3);
  addAll(ring, {"ab"});
  ASSERT_EQ(ring.save(kRingFile), 0);
  EXPECT_EQ(root_.readFile(kRingFile), "ab");
  EXPECT_EQ(qntest::commandOutput({"ls", root_.real("/flash/conf")}), "history.ring\n");
}

TEST_F(RecordRingFileTest, SaveReportsFailures) {
  QNTrecordRing ring(2, 3);
  ring.add("r1");
  EXPECT_EQ(ring.save(nullptr), kRingNoPath);
  EXPECT_EQ(ring.save(""), kRingNoPath);
  EXPECT_EQ(ring.save("/flash/missing/dir/history.ring"), kRingCannotCreate);
  // A directory in the file's place cannot be replaced by the file.
  ASSERT_EQ(mkdir(root_.real(kRingFile).c_str(), 0755), 0);
  EXPECT_EQ(ring.save(kRingFile), kRingRenameFailed);
  EXPECT_EQ(qntest::commandOutput({"ls", root_.real("/flash/conf")}), "history.ring\n");
}

// The first start has no file yet: the ring must still take records afterwards, and
// loading again must not fail in any other way.
TEST_F(RecordRingFileTest, AFailedLoadLeavesAnEmptyUsableRing) {
  QNTrecordRing ring(4, 3);
  addAll(ring, {"aaaa", "bbbb"});
  EXPECT_FALSE(ring.load("/flash/conf/none.ring"));
  EXPECT_EQ(ring.count(), 0);
  EXPECT_EQ(ring.recordSize(), 4);
  EXPECT_EQ(ring.slots(), 3);
  EXPECT_FALSE(ring.load("/flash/conf/none.ring"));
  EXPECT_FALSE(ring.load(nullptr));
  addAll(ring, {"cccc", "dddd", "eeee", "ffff"});
  EXPECT_EQ(contents(ring), "dddd,eeee,ffff");
  root_.writeFile("/flash/conf/ten.ring", "0123456789");
  EXPECT_FALSE(ring.load("/flash/conf/ten.ring"));
  EXPECT_EQ(ring.count(), 0);
  ring.add("gggg");
  EXPECT_EQ(contents(ring), "gggg");
  QNTrecordRing sizeless(0, 3);
  EXPECT_FALSE(sizeless.load("/flash/conf/ten.ring"));
}

// An empty ring saved and loaded again keeps taking records.
TEST_F(RecordRingFileTest, AnEmptyFileLoadsAsAnEmptyUsableRing) {
  QNTrecordRing empty(4, 5);
  ASSERT_EQ(empty.save(kRingFile), 0);
  EXPECT_EQ(root_.readFile(kRingFile), "");
  QNTrecordRing ring(4, 5);
  EXPECT_TRUE(ring.load(kRingFile));
  EXPECT_EQ(ring.count(), 0);
  ring.add("abcd");
  EXPECT_EQ(contents(ring), "abcd");
}

}  // namespace
