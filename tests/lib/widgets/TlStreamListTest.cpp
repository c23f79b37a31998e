// The TL stream list of the stream selectors on fixture files under a unit root: the
// dotted and hexadecimal lines, the "To" block, comments, the malformed line, the value
// beyond 32 bits, own and selected streams in the selector lists, the file not opened
// again while unchanged, and the web's reader of the same file finding the same streams.
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/tessline/QNTtlErrors.h"
#include "QNFTlib/tessline/QNTtlStreamList.h"
#include "support/UnitRoot.h"
#include "widgets/QNTtlStrmMgrFile.h"

namespace {

constexpr const char* kPath = "/tmp/tlstreams";

using Streams = std::vector<std::pair<int32_t, std::string>>;

Streams tableOf(const QNTtlStrmMgrBase& manager) {
  Streams out;
  for (int i = 0; i < manager.table().count(); ++i) {
    const QNTtlStrmMgrBase::LS& s = *manager.table().at(i);
    out.emplace_back(s.number, s.name.text());
  }
  return out;
}

std::string listOf(const QNTvector<QNTtlStrmMgrBase::STI>& list) {
  std::string out;
  for (int i = 0; i < list.count(); ++i) {
    const QNTtlStrmMgrBase::STI& e = *list.at(i);
    if (!out.empty()) out += " ";
    out += std::to_string(e.number) + (e.available ? "=" : "~") + e.name.text();
  }
  return out;
}

// Gives the file a modification time of its own, so that a rewrite within the same clock
// tick still counts as a change.
void stamp(const qntest::UnitRoot& root, long seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, root.real(kPath).c_str(), times, 0));
}

// Every line form: a TAB-separated and a blank-separated dotted line, hexadecimal lines
// in both byte orders, the "To" block with and without its prefix, a comment, addresses
// outside the range, stream 0 and a value beyond 32 bits.
constexpr const char* kFixture =
    "# streams on the network\n"
    "Sxxx 239.192.0.7\tx 'Studio A' trailing\n"
    "Sxxx 239.192.1.2 'Studio B'\n"
    "EFC00009 Hex Nine\n"
    "0A00C0EF\tSwapped Ten\n"
    "EFC10007 To: Return Seven\n"
    "Sxxx 239.193.0.3\t'To: Return Three'\n"
    "EFC10004   Plain Four\n"
    "Sxxx 10.1.2.3\t'Elsewhere'\n"
    "EFC00000 Nothing\n"
    "1EFC00005 Too Long\n"
    "Sxxx not.an.address\t'Nobody'\n"
    "# the end\n";

TEST(TlStreamList, EveryLineFormReadsAsTheWebsReaderReadsIt) {
  qntest::UnitRoot root;
  root.writeFile(kPath, kFixture);
  QNTtlStrmMgrFile manager(kPath);
  EXPECT_EQ(1, manager.refresh());
  const Streams expected = {{7, "Studio A"},     {258, "Studio B"},    {9, "Hex Nine"},
                            {10, "Swapped Ten"}, {-7, "Return Seven"}, {-3, "Return Three"},
                            {-4, "Plain Four"}};
  EXPECT_EQ(expected, tableOf(manager));
  EXPECT_TRUE(manager.othersPresent());

  // The web's reader of the same file finds the same streams; it keeps the "To: " prefix
  // and lists the address of number 0, which the selectors leave out.
  QNTtlStreamList web(kPath);
  ASSERT_EQ(1, web.load(true));
  Streams fromWeb;
  for (int i = 0; i < web.count(); ++i)
    if (web[i].number != 0) fromWeb.emplace_back(web[i].number, web[i].name);
  Streams ours = expected;
  ours[4].second = "To: Return Seven";
  ours[5].second = "To: Return Three";
  EXPECT_EQ(ours, fromWeb);
}

TEST(TlStreamList, AMalformedLineStopsTheReadAndKeepsTheOldTable) {
  qntest::UnitRoot root;
  root.writeFile(kPath, "Sxxx 239.192.0.7\t'Seven'\n");
  QNTtlStrmMgrFile manager(kPath);
  ASSERT_EQ(1, manager.refresh());
  struct Case {
    const char* what;
    const char* content;
  };
  const Case cases[] = {
      {"no separator after the address", "Sxxx 239.192.0.8\nSxxx 239.192.0.9\t'Nine'\n"},
      {"no closing quote", "Sxxx 239.192.0.8\t'Eight\n"},
      {"a hexadecimal value without a name", "Sxxx 239.192.0.8\t'Eight'\nEFC00009\n"},
      {"a hexadecimal value with only blanks", "EFC00009   \n"},
      {"no hexadecimal value", "hello world\n"},
      {"an empty line", "Sxxx 239.192.0.8\t'Eight'\n\nEFC00009 Nine\n"},
  };
  long second = 1000;
  for (const Case& c : cases) {
    root.writeFile(kPath, c.content);
    stamp(root, ++second);
    EXPECT_EQ(kTlStreamBadLine, manager.refresh()) << c.what;
    EXPECT_EQ((Streams{{7, "Seven"}}), tableOf(manager)) << c.what;
    // The time stays: the next refresh tries the file again.
    EXPECT_EQ(kTlStreamBadLine, manager.refresh()) << c.what;
  }
  QNTvector<QNTtlStrmMgrBase::TLS> lines;
  EXPECT_EQ(kTlStreamBadLine, QNTtlStrmMgrFile::parseFile(kPath, lines));
  EXPECT_EQ(1, lines.count());  // the line before the bad one stays
}

TEST(TlStreamList, MissingPathsAndFilesAnswerTheirCodes) {
  qntest::UnitRoot root;
  QNTtlStrmMgrFile none(nullptr);
  EXPECT_EQ(kTlStreamNoFile, none.refresh());
  QNTtlStrmMgrFile empty("");
  EXPECT_EQ(kTlStreamNoFile, empty.refresh());
  QNTtlStrmMgrFile missing(kPath);
  EXPECT_EQ(kTlStreamCannotOpen, missing.refresh());
  EXPECT_EQ(0, missing.fileTime());
  QNTvector<QNTtlStrmMgrBase::TLS> lines;
  EXPECT_EQ(QNTtlStrmMgrBase::kEmptyPath, QNTtlStrmMgrFile::parseFile("", lines));
  EXPECT_EQ(kTlStreamCannotOpen, QNTtlStrmMgrFile::parseFile(kPath, lines));
  // The file appears: it is read.
  root.writeFile(kPath, "EFC00005 Five\n");
  EXPECT_EQ(1, missing.refresh());
  EXPECT_EQ((Streams{{5, "Five"}}), tableOf(missing));
}

TEST(TlStreamList, AFinalCommentChangesNothingAndLongLinesAreCut) {
  QNTvector<QNTtlStrmMgrBase::TLS> with;
  QNTvector<QNTtlStrmMgrBase::TLS> without;
  EXPECT_EQ(0, QNTtlStrmMgrBase::parseText("EFC00005 Five\n# done", with));
  EXPECT_EQ(0, QNTtlStrmMgrBase::parseText("EFC00005 Five\n", without));
  ASSERT_EQ(1, with.count());
  ASSERT_EQ(1, without.count());
  EXPECT_STREQ(with.at(0)->name.text(), without.at(0)->name.text());
  EXPECT_EQ(0xEFC00005u, with.at(0)->address);

  // A line of more than 299 characters: the rest is a line of its own.
  const std::string name(310, 'n');
  QNTvector<QNTtlStrmMgrBase::TLS> cut;
  EXPECT_EQ(kTlStreamBadLine,
            QNTtlStrmMgrBase::parseText(("EFC00005 " + name + "\n").c_str(), cut));
  ASSERT_EQ(1, cut.count());
  EXPECT_EQ(290, cut.at(0)->name.length());
}

TEST(TlStreamList, TheSelectorListsShowOtherAndSelectedStreamsSortedBothWays) {
  qntest::UnitRoot root;
  root.writeFile(kPath,
                 "Sxxx 239.192.0.7\t'Own Seven'\n"
                 "Sxxx 239.192.0.12\t'alpha'\n"
                 "Sxxx 239.193.0.3\t'To: Zulu'\n"
                 "Sxxx 239.192.0.5\t'Bravo'\n");
  QNTtlStrmMgrFile manager(kPath);
  manager.setTexts("No Input", "Unavailable");
  manager.setOwn(1, 7);
  manager.setSelected(1, 9);
  manager.setSelected(17, 4);  // outside the slots: ignored
  manager.setOwn(0, 4);
  EXPECT_EQ(1, manager.refresh());
  EXPECT_EQ("0~No Input -3=Zulu 5=Bravo 9~Unavailable 12=alpha",
            listOf(manager.displayList(QNTtlStrmMgrBase::kByNumber)));
  EXPECT_EQ("0~No Input 12=alpha 5=Bravo 9~Unavailable -3=Zulu",
            listOf(manager.displayList(QNTtlStrmMgrBase::kByName)));
  EXPECT_EQ(0, manager.refresh());

  // The own stream moves from 7 to 8 without a new file: 7 comes back.
  manager.setOwn(1, 8);
  EXPECT_EQ(1, manager.refresh());
  EXPECT_EQ("0~No Input -3=Zulu 5=Bravo 7=Own Seven 9~Unavailable 12=alpha",
            listOf(manager.displayList(QNTtlStrmMgrBase::kByNumber)));
  // A selection change alone is a change too, once.
  manager.setSelected(1, 5);
  EXPECT_EQ(1, manager.refresh());
  EXPECT_EQ(0, manager.refresh());
  EXPECT_EQ("0~No Input -3=Zulu 5=Bravo 7=Own Seven 12=alpha",
            listOf(manager.displayList(QNTtlStrmMgrBase::kByNumber)));
}

TEST(TlStreamList, OnlyOwnStreamsMeanNoOtherStreamsAndNoTextsMeanNoInputLine) {
  qntest::UnitRoot root;
  root.writeFile(kPath, "Sxxx 239.192.0.7\t'Own Seven'\n");
  QNTtlStrmMgrFile manager(kPath);
  manager.setOwn(1, 7);
  EXPECT_EQ(1, manager.refresh());
  EXPECT_FALSE(manager.othersPresent());
  EXPECT_EQ("", listOf(manager.displayList(QNTtlStrmMgrBase::kByNumber)));
  manager.setSelected(1, 7);
  EXPECT_EQ(1, manager.refresh());
  EXPECT_EQ("7~", listOf(manager.displayList(QNTtlStrmMgrBase::kByNumber)));
}

// The refreshes that the next test traces: one read, then an unchanged file.
TEST(TlStreamList, AnUnchangedFileIsReadOnce) {
  qntest::UnitRoot root;
  root.writeFile(kPath, "Sxxx 239.192.0.7\t'Seven'\n");
  QNTtlStrmMgrFile manager(kPath);
  EXPECT_EQ(1, manager.refresh());
  EXPECT_EQ(0, manager.refresh());
  EXPECT_EQ(0, manager.refresh());
}

TEST(TlStreamList, AnUnchangedFileIsNotOpenedAgain) {
  if (!qntest::straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  qntest::UnitRoot root;
  const std::string log = root.path() + "/strace.log";
  EXPECT_EQ(0, qntest::rerunUnderStrace("TlStreamList.AnUnchangedFileIsReadOnce", "openat", log));
  std::ifstream in(log);
  int opens = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("/tmp/tlstreams\", O_RDONLY") != std::string::npos) ++opens;
  }
  EXPECT_EQ(1, opens);
}

}  // namespace
