/*
 * Tests the stream list, which is read from a text file or filled by hand, and the mapping between
 * signed stream numbers and multicast addresses. The file tests write a list under a test root and
 * load it through the same path the list uses by default. load() returns 1 after reading, 0 when
 * the file is unchanged, or an error code, and its argument forces a read. The records end with an
 * empty name, which the shared helper checks whenever it copies a list for comparison.
 */
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/tessline/QNTtlErrors.h"
#include "QNFTlib/tessline/QNTtlStreamAddr.h"
#include "QNFTlib/tessline/QNTtlStreamList.h"
#include "support/UnitRoot.h"

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

Entries entriesOf(const QNTtlStreamList& list) {
  Entries e;
  for (int i = 0; i < list.count(); ++i) e.emplace_back(list[i].number, list[i].name);
  // The record after the last entry must exist and have an empty name, because readers of
  // records() can find the end by it.
  EXPECT_EQ(list.records()[list.count()].name[0], '\0');
  return e;
}

struct StreamFile : ::testing::Test {
  qntest::UnitRoot root;
  QNTtlStreamList list{QNTtlStreamList::kDefaultPath};
  void write(const std::string& text) { root.writeFile(QNTtlStreamList::kDefaultPath, text); }
};

TEST_F(StreamFile, BothAddressFormsAndBothByteOrders) {
  write(
      "# streams of the studio\n"
      "EFC00105\tStudio A\n"
      "0501C0EF\tStudio A\n"
      "EFC10003 \t Minus three\r\n"
      "E0000001\tnot a stream\n"
      "Sxxx 239.192.0.7 'News 1' trailing\n"
      "Sxxx 239.193.1.2\t'Back'\n"
      "Sxxx 10.0.0.1 'unicast'\n"
      "Sxxx 239.192.999.1 'bad address'\n"
      "EFC0FFFF\tTop\n"
      "EFC1FFFF\tBottom\n"
      "EFC20001\tOutside\n");
  EXPECT_EQ(list.load(false), 1);
  EXPECT_EQ(entriesOf(list), (Entries{{261, "Studio A"},
                                      {261, "Studio A"},
                                      {-3, "Minus three"},
                                      {7, "News 1"},
                                      {-258, "Back"},
                                      {65535, "Top"},
                                      {-65535, "Bottom"}}));
}

TEST_F(StreamFile, LongNamesAreCut) {
  write("EFC00001\t" + std::string(120, 'n') + "\nSxxx 239.192.0.2 '" + std::string(120, 'q') +
        "'\n");
  EXPECT_EQ(list.load(false), 1);
  // Both line forms cut the 120 letters to 99.
  EXPECT_EQ(entriesOf(list), (Entries{{1, std::string(99, 'n')}, {2, std::string(99, 'q')}}));
}

TEST_F(StreamFile, MalformedLinesEndTheLoadAndKeepWhatWasRead) {
  const char* bad[] = {"\n",
                       "EFC00002\n",
                       "EFC00002   \r\n",
                       "EFC00002x name\n",
                       "Sxxx 239.192.0.2\n",
                       "Sxxx 239.192.0.2 'open\n",
                       "Sxxx 239.192.0.2 no quotes\n"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    write(std::string("EFC00001\tOne\n") + line + "EFC00003\tThree\n");
    // The load is forced so that each rewritten file is read whatever its time stamp. Entry One,
    // read before the bad line, stays in the list, while Three behind it is not reached.
    EXPECT_EQ(list.load(true), kTlStreamBadLine);
    EXPECT_EQ(entriesOf(list), (Entries{{1, "One"}}));
  }
}

TEST_F(StreamFile, ReloadsOnlyWhenTheFileChanged) {
  write("EFC00001\tOne\n");
  EXPECT_EQ(list.load(false), 1);
  EXPECT_EQ(list.load(false), 0);
  write("EFC00001\tOne\nEFC00002\tTwo\n");
  // The time is set by hand because two quick writes could otherwise carry the same stamp, and the
  // change might go unnoticed.
  const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, root.real(QNTtlStreamList::kDefaultPath).c_str(), times, 0), 0);
  EXPECT_EQ(list.load(false), 1);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.load(false), 0);
  EXPECT_EQ(list.load(true), 1);
  // A bad file keeps its time: unchanged it is not read again until forced.
  write("\n");
  const timespec later[2] = {{1700000100, 0}, {1700000100, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, root.real(QNTtlStreamList::kDefaultPath).c_str(), later, 0), 0);
  EXPECT_EQ(list.load(false), kTlStreamBadLine);
  EXPECT_EQ(list.load(false), 0);
  EXPECT_EQ(list.load(true), kTlStreamBadLine);
}

TEST_F(StreamFile, NoPathOrNoFileEmptiesTheList) {
  write("EFC00001\tOne\n");
  ASSERT_EQ(list.load(false), 1);
  list.setPath("/tmp/none");
  // A missing file also drops the entries loaded earlier, so a list does not outlive its source. A
  // null or empty path gives the same error, even when forced.
  EXPECT_EQ(list.load(false), kTlStreamNoFile);
  EXPECT_EQ(list.count(), 0);
  QNTtlStreamList none(nullptr);
  EXPECT_EQ(none.load(true), kTlStreamNoFile);
  QNTtlStreamList empty("");
  EXPECT_EQ(empty.load(true), kTlStreamNoFile);
}

TEST_F(StreamFile, UnreadableFileIsAnError) {
  list.setPath("/flash/conf");  // a directory: it opens, but reading it fails
  EXPECT_EQ(list.load(true), kTlStreamCannotOpen);
  EXPECT_EQ(list.count(), 0);
}

TEST(StreamList, GrowsAndKeepsTheEndMarker) {
  QNTtlStreamList list;
  EXPECT_EQ(list.capacity(), 20);
  for (int i = 0; i < 45; ++i) list.add(i, "s");
  EXPECT_EQ(list.count(), 45);
  // 45 entries and the end marker need 46 records; 80 is 20 doubled twice.
  EXPECT_EQ(list.capacity(), 80);
  EXPECT_EQ(list.records()[45].name[0], '\0');
  // Numbers must lie within -65535 to 65535. An empty name is ignored as well, since stored it
  // would look like the end marker and hide what follows.
  list.add(65536, "too big");
  list.add(-65536, "too small");
  list.add(5, "");
  list.add(6, nullptr);
  EXPECT_EQ(list.count(), 45);
}

TEST(StreamList, AddIfMissingAndSort) {
  QNTtlStreamList list;
  EXPECT_EQ(list.addIfMissing(-7, "delta"), 1);
  EXPECT_EQ(list.addIfMissing(3, "Bravo"), 1);
  // The number alone decides what is missing: -7 is present, so the different name does not matter
  // and 0 is returned.
  EXPECT_EQ(list.addIfMissing(-7, "other"), 0);
  list.add(5, "alpha");
  list.add(2, "bravo");
  list.addByAddr(0xEFC10004, "Charlie");
  list.addByAddr(0xE0000004, "not a stream");
  EXPECT_EQ(list.count(), 5);
  // Sorting by number ignores the sign, hence 2, 3, -4, 5, -7.
  list.sort(false);
  EXPECT_EQ(entriesOf(list),
            (Entries{{2, "bravo"}, {3, "Bravo"}, {-4, "Charlie"}, {5, "alpha"}, {-7, "delta"}}));
  // Sorting by name ignores case, so bravo and Bravo tie and 2 stays before 3.
  list.sort(true);
  EXPECT_EQ(entriesOf(list),
            (Entries{{5, "alpha"}, {2, "bravo"}, {3, "Bravo"}, {-4, "Charlie"}, {-7, "delta"}}));
}

TEST(StreamAddr, NumbersAndBlocks) {
  uint32_t out = 0;
  EXPECT_EQ(QNTtlStreamAddr::fromNumber(out, -5, 0), 1);
  EXPECT_EQ(out, 0xEFC10005u);  // 239.193.0.5
  EXPECT_EQ(QNTtlStreamAddr::fromNumber(out, 261, 0), 1);
  EXPECT_EQ(out, 0xEFC00105u);
  // The third argument picks another address block: 0x30000 turns 7 into 239.195.0.7.
  EXPECT_EQ(QNTtlStreamAddr::fromNumber(out, 7, 0x30000), 1);
  EXPECT_EQ(out, 0xEFC30007u);
  out = 0;
  // Refused combinations return 0 and must leave out untouched, which the check for 0 after them
  // proves.
  EXPECT_EQ(QNTtlStreamAddr::fromNumber(out, 0x8000, 0), 0);
  EXPECT_EQ(QNTtlStreamAddr::fromNumber(out, -5, 0x30000), 0);
  EXPECT_EQ(QNTtlStreamAddr::fromNumber(out, 1, 0x20000), 0);
  EXPECT_EQ(QNTtlStreamAddr::fromNumber(out, 0x100000, 0), 0);
  EXPECT_EQ(out, 0u);

  struct Case {
    uint32_t address;
    int isStream, kind, number;
  };
  // numberOf gives a value even for addresses that are no stream, such as 1 for E0000001, so a
  // caller has to ask isStream first. The kind does not replace that question: EFC20001 has kind 0
  // and is still no stream.
  for (const Case& c :
       {Case{0xEFC00105, 1, 0, 261}, Case{0xEFC10003, 1, 65536, -3}, Case{0xEFC08000, 0, -1, 32768},
        Case{0xEFC30001, 1, 65536, -1}, Case{0xEFC20001, 0, 0, 1}, Case{0xE0000001, 0, -1, 1}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(QNTtlStreamAddr::isStream(c.address), c.isStream);
    EXPECT_EQ(QNTtlStreamAddr::kind(c.address), c.kind);
    EXPECT_EQ(QNTtlStreamAddr::numberOf(c.address), c.number);
  }
}

}  // namespace
