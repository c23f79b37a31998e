/*
 * Checks the call history list in memory and in the file it saves. The constructor reads that
 * file, so a test that needs earlier calls writes the file first, and a second list built later
 * shows what was really saved. RecordModel encodes and decodes the file apart from
 * CallHistoryBase, so a mistake shared by the class's own reader and writer still shows up.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "app/common/BuddyList.h"
#include "app/common/CallHistoryBase.h"
#include "app/common/RecordModel.h"
#include "support/HandTicks.h"
#include "support/UnitRoot.h"

namespace {

using qntest::HandTicks;

Buddy peer(const char* uri) {
  Buddy b;
  EXPECT_EQ(0, b.parseUri(uri));
  return b;
}

std::string linesOf(const CallHistoryBase& h) {
  std::string out;
  for (int i = 0; i < h.count(); ++i) {
    const CallHistoryBase::R& r = *h.at(i);
    out += std::string(r.uri().text()) + " " + (r.direction ? "out" : "in") + "\n";
  }
  return out;
}

class CallHistory : public ::testing::Test {
 protected:
  std::string fileLines() {
    const std::vector<uint8_t> bytes = qntest::readBytes(root.real(CallHistoryBase::kPath));
    return model.decode("decode-history", bytes.data(), bytes.size());
  }
  // A nonzero cut makes the encoded file end early, inside its last record or, with no records,
  // inside the version.
  void writeFile(const std::string& lines, int cut = 0) {
    const std::vector<uint8_t> bytes = model.encode("encode-history", lines, cut);
    qntest::writeBytes(root.real(CallHistoryBase::kPath), bytes.data(), bytes.size());
  }

  // The fixture is built anew for each test, so the root is in place before a test body constructs
  // its first list and that list reads its file.
  qntest::UnitRoot root;
  qntest::RecordModel model;
};

TEST_F(CallHistory, MissingFileGivesAnEmptyList) {
  CallHistoryBase h;
  EXPECT_EQ(0, h.count());
  EXPECT_EQ(nullptr, h.at(0));
}

TEST_F(CallHistory, FileWrittenReadsBackInTheModel) {
  CallHistoryBase h;
  EXPECT_EQ(1, h.add(peer("rvcp:studio@news"), true, false));
  EXPECT_EQ(1, h.add(peer("sip:alice@example.org"), false, false));
  // Only this add asks for a save, and it writes the whole list, including the two calls added
  // before it.
  EXPECT_EQ(1, h.add(peer("rtp:10.0.0.1:5004"), true, true));
  // Newest call first, each as name|group|protocol|direction. Only the RVCP address is split at
  // the @; the SIP and RTP ones stay whole in the name and leave the group empty.
  EXPECT_EQ("version 1\n10.0.0.1:5004||3|1\nalice@example.org||2|0\nstudio|news|1|1\n",
            fileLines());
  EXPECT_FALSE(std::ifstream(root.real("/flash/conf/history.conf.tmp")).good());
  CallHistoryBase again;
  EXPECT_EQ(linesOf(h), linesOf(again));
  EXPECT_EQ(0, h.clear());
  EXPECT_EQ("version 1\n", fileLines());
}

TEST_F(CallHistory, FileWrittenByTheModel) {
  struct Case {
    const char* lines;
    int cut;
    const char* list;
  };
  // A version other than 1 gives no entries even if the record is well formed. Direction 7 lists
  // as out, since nonzero is enough. Cuts of 1 and 8 both lose just the second record and keep the
  // first.
  const Case cases[] = {
      {"1\nstudio|news|1|1\n10.0.0.1||4|0\n", 0, "rvcp:studio@news out\nrvcpd:10.0.0.1 in\n"},
      {"2\nstudio|news|1|1\n", 0, ""},
      {"1\nstudio||1|1\nb@c||2|7\n", 0, "sip:b@c out\n"},  // RVCP without group skipped
      {"1\n x ||9|0\nh||3|0\n", 0, "rtp:h in\n"},          // protocol 9 is 0: skipped
      {"1\nstudio|news|1|1\nb@c||2|0\n", 1, "rvcp:studio@news out\n"},  // last record cut short
      {"1\nstudio|news|1|1\nb@c||2|0\n", 8, "rvcp:studio@news out\n"},
      {"1\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    writeFile(c.lines, c.cut);
    CallHistoryBase h;
    EXPECT_EQ(c.list, linesOf(h));
  }
  writeFile("1\n", 2);
  CallHistoryBase shortVersion;
  EXPECT_EQ(0, shortVersion.count());
}

TEST_F(CallHistory, RepeatedPeersAndDirections) {
  CallHistoryBase h;
  EXPECT_EQ(1, h.add(peer("rvcp:studio@news"), true, true));
  // The same call is already in front, so nothing changes and add gives 0. The other direction
  // makes a separate entry.
  EXPECT_EQ(0, h.add(peer("rvcp:studio@news"), true, true));
  EXPECT_EQ(1, h.add(peer("rvcp:studio@news"), false, true));
  EXPECT_EQ("rvcp:studio@news in\nrvcp:studio@news out\n", linesOf(h));
  EXPECT_EQ(1, h.add(peer("sip:a@b"), true, true));
  const std::string saved = fileLines();
  // Moving a repeated peer to the front does not write the file.
  EXPECT_EQ(1, h.add(peer("rvcp:studio@news"), true, true));
  // The outgoing studio call was third and is now first; the other two keep their order.
  EXPECT_EQ("rvcp:studio@news out\nsip:a@b out\nrvcp:studio@news in\n", linesOf(h));
  EXPECT_EQ(saved, fileLines());
  EXPECT_EQ(0, h.save());
  EXPECT_EQ("version 1\nstudio|news|1|1\na@b||2|1\nstudio|news|1|0\n", fileLines());
}

TEST_F(CallHistory, TwentyFirstCallDropsTheOldest) {
  CallHistoryBase h;
  for (int i = 1; i <= 21; ++i) {
    const std::string uri = "rtp:10.0.0." + std::to_string(i);
    EXPECT_EQ(1, h.add(peer(uri.c_str()), true, i == 21));
  }
  EXPECT_EQ(20, h.count());
  EXPECT_STREQ("10.0.0.21", h.at(0)->name.text());
  EXPECT_STREQ("10.0.0.2", h.at(19)->name.text());
  CallHistoryBase again;
  EXPECT_EQ(linesOf(h), linesOf(again));
}

TEST_F(CallHistory, AliasesAndStatesFromThePhonebook) {
  BuddyList book;
  Buddy news = peer("rvcp:studio@news");
  news.nickname = "News";
  news.status = 2;
  ASSERT_EQ(0, book.add(news));
  Buddy plain = peer("sip:a@b");
  plain.status = 1;
  ASSERT_EQ(0, book.add(plain));
  CallHistoryBase h;
  (void)h.add(peer("rvcp:studio@news"), true, false);
  (void)h.add(peer("rtp:host"), false, false);
  EXPECT_EQ(0, h.refreshAliases());  // no phonebook linked
  EXPECT_TRUE(h.at(1)->nickname.isEmpty());
  h.setPhonebook(&book);
  EXPECT_EQ(1, h.refreshAliases());
  EXPECT_STREQ("News", h.at(1)->nickname.text());
  EXPECT_EQ(2, h.at(1)->status);
  (void)h.add(peer("sip:a@b"), true, false);
  // With the phonebook linked, add itself looks the peer up: status 1 arrives without a refresh,
  // and the nickname stays empty because the phonebook entry has none.
  EXPECT_TRUE(h.at(0)->nickname.isEmpty());
  EXPECT_EQ(1, h.at(0)->status);

  Buddy renamed = news;
  renamed.nickname = "Newsroom";
  renamed.status = 1;
  // The values come from the buddy passed in, not from the linked phonebook, which still holds
  // News. A second call finds nothing to change and gives 0.
  EXPECT_EQ(1, h.refreshEntry(renamed));
  EXPECT_STREQ("Newsroom", h.at(2)->nickname.text());
  EXPECT_EQ(1, h.at(2)->status);
  EXPECT_EQ(0, h.refreshEntry(renamed));
  EXPECT_EQ(0, h.refreshEntry(peer("rtp:other")));
  CallHistoryBase::R lone;
  lone.setRtp("nowhere");
  EXPECT_EQ(0, h.takeAlias(lone));
}

TEST_F(CallHistory, ReloadOnlyWhenOlderThanAsked) {
  HandTicks clock;
  CallHistoryBase h;
  writeFile("1\nstudio|news|1|1\n");
  clock.now += 100;  // one second
  // The limit is in microseconds: at an age of one second, 2000000 is not reached, while 1000000
  // is, because an equal age counts. Limits of 0 and below reload at once.
  EXPECT_EQ(0, h.reloadIfOlder(2000000));
  EXPECT_EQ(0, h.count());
  EXPECT_EQ(1, h.reloadIfOlder(1000000));
  EXPECT_EQ(1, h.count());
  EXPECT_EQ(1, h.reloadIfOlder(0));
  EXPECT_EQ(1, h.reloadIfOlder(-5));
}

TEST_F(CallHistory, SaveReplacesTheFileAndReportsFailure) {
  writeFile("1\nstudio|news|1|1\n");
  struct stat before {};
  ASSERT_EQ(0, ::stat(root.real(CallHistoryBase::kPath).c_str(), &before));
  CallHistoryBase h;
  (void)h.add(peer("sip:a@b"), true, true);
  struct stat after {};
  ASSERT_EQ(0, ::stat(root.real(CallHistoryBase::kPath).c_str(), &after));
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
  EXPECT_EQ("version 1\na@b||2|1\nstudio|news|1|1\n", fileLines());

  std::filesystem::remove_all(root.real("/flash/conf"));
  EXPECT_EQ(-1, h.save());
  // The failed write is reported, yet the list in memory is emptied all the same.
  EXPECT_EQ(-1, h.clear());
  EXPECT_EQ(0, h.count());
}

}  // namespace
