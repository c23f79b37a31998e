// The phonebook file of the store: buddies2.conf written and read against the python3
// struct model, the records' rules and damaged files, the fall-back to buddies.conf and
// to the default phonebook (the unreadable file kept beside it), the writer's pause on
// the loop, and the factory reset's files for each option.
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/files/QNTreadSer3fil.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "StoreFixture.h"
#include "app/common/BuddyErrors.h"
#include "app/common/PublicGroup.h"
#include "storage/store/TAVIXbuddyTimer.h"

namespace {

using storetest::le32;

// Paths as the store sees them. Calls that go past the store, such as the model or access, need
// root.real() to find the same file on the host.
const std::string kBook = "/flash/conf/buddies2.conf";
const std::string kOldBook = "/flash/conf/buddies.conf";

std::string model(std::vector<std::string> args) {
  // The interpreter and the script go in front of the caller's words, which become the script's
  // own arguments.
  args.insert(args.begin(), {"/usr/bin/python3", QN_SOURCE_DIR "/tests/support/serial3_model.py"});
  return qntest::commandOutput(args);
}

// Pits the store against a second implementation of the file format: what the store writes is read
// by the model, and what the model writes is read by the store. A mistake shared by the store's
// own reader and writer would not show in a plain round trip.
class PhonebookFileTest : public storetest::StoreFixture {
 protected:
  // buddies2.conf from the model's records (JSON).
  void writeBook(const std::string& json) { model({"phonebook", root.real(kBook), json}); }
  std::string readBook() { return model({"readbook", root.real(kBook)}); }

  // One line an entry of the store's list as read.
  std::string entries() {
    // Uses the same columns and order as the model's readbook output, so one expected text serves
    // for the file and for the list in memory: name, group, nickname, password, protocol, panic,
    // redial, codec mode, the two bitrates, the two decoder buffers.
    std::string out;
    const BuddyList& list = store->buddies();
    for (int i = 0; i < list.count(); ++i) {
      const Buddy& b = *list.at(i);
      out += std::string(b.name.text()) + "|" + b.group.text() + "|" + b.nickname.text() + "|" +
             b.groupPassword.text() + "|" + std::to_string(b.protocol) + "|" +
             std::to_string(b.panic) + "|" + std::to_string(b.redial) + "|" +
             std::to_string(b.codecMode) + "|" + std::to_string(b.minBitrate) + "|" +
             std::to_string(b.maxBitrate) + "|" + std::to_string(b.minDecoderBuffer) + "|" +
             std::to_string(b.maxDecoderBuffer) + "\n";
    }
    return out;
  }

  // Makes an entry of protocol 1 with a password of its own; an empty one would be read back as
  // the public password.
  static Buddy rvcp(const char* name, const char* group, const char* alias) {
    Buddy b;
    b.setRvcp(name, group);
    b.setGroupPassword("pw");
    b.nickname = alias;
    return b;
  }

  // The code 25 goes in first because the read appends the list behind whatever the message
  // already holds.
  int readInto(QNTudpcommMsg& msg) {
    msg.putU32(25);
    return store->readBuddies(msg);
  }
};

TEST_F(PhonebookFileTest, WrittenListReadByTheModelAndBack) {
  BuddyList list;
  Buddy a = rvcp("studio1", "radio", "Studio One");
  a.panic = 2;
  a.redial = 3;
  a.codecMode = 5;
  a.minBitrate = 64;
  a.maxBitrate = 256;
  a.minDecoderBuffer = 40;
  a.maxDecoderBuffer = 400;
  ASSERT_EQ(list.add(a), 0);
  // Sets nothing but address and nickname, so the second expected line shows the defaults: panic
  // 0, redial and codec mode -1, bitrates and buffers 0.
  Buddy s;
  ASSERT_EQ(s.setSip("line@sip.example"), 0);
  s.nickname = "Sip Line";
  ASSERT_EQ(list.add(s), 0);
  ASSERT_EQ(store->writeBuddies(list), 1);
  EXPECT_TRUE(logged("Buddy list saved to /flash/conf/buddies2.conf, 2 entries"));
  EXPECT_EQ(readBook(),
            "studio1|radio|Studio One|pw|1|2|3|5|64|256|40|400\n"
            "line@sip.example||Sip Line||2|0|-1|-1|0|0|0|0\n");
  EXPECT_EQ(root.readFile("/flash/conf/buddiesTmp"), "");

  QNTudpcommMsg msg(8, 4000);
  ASSERT_EQ(readInto(msg), 1);
  EXPECT_TRUE(logged("2 buddies read from /flash/conf/buddies2.conf"));
  EXPECT_EQ(entries(),
            "studio1|radio|Studio One|pw|1|2|3|5|64|256|40|400\n"
            "line@sip.example||Sip Line||2|0|-1|-1|0|0|0|0\n");
  // The message carries the list as message 25 does.
  uint32_t code = 0;
  // Moves the read position back by its own value, to the start, so that the code is read first
  // and decode begins right behind it.
  msg.skip(-msg.readPos());
  ASSERT_TRUE(msg.getU32(code));
  EXPECT_EQ(code, 25u);
  BuddyList sent;
  EXPECT_EQ(sent.decode(msg), 0);
  EXPECT_EQ(sent.count(), 2);
}

TEST_F(PhonebookFileTest, EmptyListIsAnEmptyFile) {
  ASSERT_EQ(store->writeBuddies(BuddyList()), 1);
  EXPECT_TRUE(logged("Buddy list saved to /flash/conf/buddies2.conf, 0 entries"));
  // An empty text alone could also come from a missing file; the read below settles it by naming
  // buddies2.conf as the source of its 0 entries.
  EXPECT_EQ(root.readFile(kBook), "");
  QNTudpcommMsg msg(8, 4000);
  EXPECT_EQ(readInto(msg), 1);
  EXPECT_TRUE(logged("0 buddies read from /flash/conf/buddies2.conf"));
}

// Files made by the model: the list read, or the error that made the file unreadable.
TEST_F(PhonebookFileTest, RecordRulesAndDamagedFiles) {
  const std::string pub = publicGroupPassword();
  const std::string textNoNul = "08000000030000004142434445464748";  // 8 bytes, no NUL
  // The list column holds what is in memory when reading stops, also after an error: with two
  // entries named A, the first is kept and the second gives kAliasInUse. Values left over from an
  // earlier record are part of the rules: y omits tag 8 and so takes panic 4 from the ignored
  // record before it. A last record without its end is dropped without an error.
  struct Case {
    const char* what;
    std::string json;
    int error;  // 0: read
    std::string list;
  } cases[] = {
      {"protocol 1 without group is RVCPD", R"([{"name":"10.0.0.2","nickname":"A","protocol":1}])",
       0, "10.0.0.2||A||4|0|-1|-1|0|0|0|0\n"},
      {"empty password of RVCP is the public one",
       R"([{"name":"x","group":"g","nickname":"A","protocol":1}])", 0,
       "x|g|A|" + pub + "|1|0|-1|-1|0|0|0|0\n"},
      {"duplicate peer", R"([{"name":"x","group":"g","nickname":"A","protocol":1},
                            {"name":"x","group":"g","nickname":"B","protocol":1}])",
       QNNbuddyError::kPeerExists, "x|g|A|" + pub + "|1|0|-1|-1|0|0|0|0\n"},
      {"same name in another group", R"([{"name":"x","group":"g","nickname":"A","protocol":1},
                                        {"name":"x","group":"h","nickname":"B","protocol":1}])",
       0, "x|g|A|" + pub + "|1|0|-1|-1|0|0|0|0\nx|h|B|" + pub + "|1|0|-1|-1|0|0|0|0\n"},
      {"duplicate nickname",
       R"([{"name":"x","protocol":2,"nickname":"A"},{"name":"y","protocol":2,"nickname":"A"}])",
       QNNbuddyError::kAliasInUse, "x||A||2|0|-1|-1|0|0|0|0\n"},
      {"two empty nicknames", R"([{"name":"x","protocol":2},{"name":"y","protocol":2}])",
       QNNbuddyError::kAliasInUse, "x||||2|0|-1|-1|0|0|0|0\n"},
      {"protocol 7", R"([{"name":"x","protocol":7}])", QNNbuddyError::kBadType, ""},
      {"end without begin: ignored, its values carry on",
       R"([{"name":"lost","protocol":3,"panic":4,"nobegin":true},{"name":"y","protocol":3,"omit":[8]}])",
       0, "y||||3|4|-1|-1|0|0|0|0\n"},
      {"last record without its end",
       R"([{"name":"x","protocol":2,"nickname":"A"},{"name":"y","protocol":2,"noend":true}])", 0,
       "x||A||2|0|-1|-1|0|0|0|0\n"},
      {"coding values carry over to a record lacking tags 11 to 14",
       R"([{"name":"x","protocol":2,"nickname":"A","codec":3,"minbr":32,"maxbr":64,"mindb":10,"maxdb":20},
          {"name":"y","protocol":2,"nickname":"B","codec":4,"omit":[11,12,13,14]}])",
       0, "x||A||2|0|-1|3|32|64|10|20\ny||B||2|0|-1|4|32|64|10|20\n"},
      {"a text without NUL ends with its item",
       R"([{"raw":"0000000001000000"},{"raw":")" + textNoNul +
           R"("},{"name":"y","protocol":2,"omit":[3],"nobegin":true}])",
       0, "ABCDEFGH||||2|0|-1|-1|0|0|0|0\n"},
      {"a number item of 2 bytes",
       R"([{"raw":"0000000001000000020000000800000001000000000002000000"}])",
       QNNbuddyError::kFormatInvalid, ""},
      {"a file cut inside an item", R"([{"name":"x","protocol":2},{"raw":"0a000000030000004142"}])",
       -4249, "x||||2|0|-1|-1|0|0|0|0\n"},
      {"an item announcing 2 GiB", R"([{"raw":"ffffff7f0300000041"}])", -4249, ""},
      {"a negative length", R"([{"raw":"feffffff0300000041"}])", -4245, ""},
      {"a folder in the file's place reads as an error", "", -4243, ""},
      {"unknown tags are skipped",
       R"([{"raw":"0100000000000000ff010000006300000000"},{"name":"x","protocol":2}])", 0,
       "x||||2|0|-1|-1|0|0|0|0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round may have left a file or a folder here, so the removal has to cope with
    // both.
    qntest::commandOutput({"rm", "-rf", root.real(kBook)});
    if (c.json.empty()) {
      // Writing a file below the path turns the path itself into a folder. Opening it for reading
      // still succeeds, and the error comes with the first read.
      root.writeFile(kBook + "/x", "");
    } else {
      writeBook(c.json);
    }
    lines.clear();
    QNTreadSer3fil in;
    ASSERT_EQ(in.open(kBook.c_str()), 0);
    BuddyList list;
    // The file is read twice: directly, which gives the exact error and the partial list, and then
    // through the store, which turns the same error into a log line and the result 0.
    EXPECT_EQ(list.readSerial3(in), c.error);
    QNTudpcommMsg msg(8, 4000);
    EXPECT_EQ(readInto(msg), c.error == 0 ? 1 : 0);
    if (c.error == 0) {
      EXPECT_EQ(entries(), c.list);
    } else {
      EXPECT_TRUE(logged("Cannot read new buddy file, error " + std::to_string(c.error)));
    }
    // The entries before an error stay in a list the reader gives back.
    store->buddies() = list;
    EXPECT_EQ(entries(), c.list);
  }
}

TEST_F(PhonebookFileTest, OlderFileIsReadWhenThereIsNoNewOne) {
  // The password comes before the nickname here, while entries() prints it after. Redial, codec
  // mode, bitrates and buffers are not given and come out as their defaults.
  root.writeFile("/tmp/v2.txt", "2\nold1|grp|secret|Old One|1|0\n10.1.1.1|||Direct|4|3\n");
  qntest::commandOutput({"/usr/bin/python3", QN_SOURCE_DIR "/tests/app/common/shared_records.py",
                         "encode-v2", root.real(kOldBook), root.real("/tmp/v2.txt")});
  QNTudpcommMsg msg(8, 4000);
  // The comma expression puts the code into the message before the call appends the entries.
  ASSERT_EQ(store->readBuddiesOrDefault((msg.putU32(25), msg)), 1);
  EXPECT_TRUE(logged("2 buddies read from /flash/conf/buddies.conf"));
  EXPECT_EQ(entries(),
            "old1|grp|Old One|secret|1|0|-1|-1|0|0|0|0\n10.1.1.1||Direct||4|3|-1|-1|0|0|0|0\n");
  // The read converts nothing: the new file comes with the next list written.
  EXPECT_EQ(::access(root.real(kBook).c_str(), F_OK), -1);
}

TEST_F(PhonebookFileTest, UnreadableFilesFallBackToTheDefaultList) {
  // The same text is checked against the file and the store's list: the default list is both
  // written to flash and put to use at once.
  const std::string defaults = "BriselIP10|public|Varkon Line|" +
                               std::string(publicGroupPassword()) +
                               "|1|0|-1|-1|0|0|0|0\neuroline|public|Euro Line|" +
                               publicGroupPassword() + "|1|0|-1|-1|0|0|0|0\n";
  // Neither file.
  QNTudpcommMsg msg(8, 4000);
  ASSERT_EQ(store->readBuddiesOrDefault((msg.putU32(25), msg)), 1);
  EXPECT_TRUE(logged("Cannot read old buddy list from /flash/conf/buddies.conf"));
  EXPECT_TRUE(logged("Buddy list read failed -> create default list"));
  EXPECT_TRUE(logged("Default buddy list written."));
  EXPECT_EQ(readBook(), defaults);
  EXPECT_EQ(entries(), defaults);

  // A bad record: the user's file is kept beside the default list byte for byte, and a
  // second unreadable file gets a name of its own.
  for (const char* kept : {"/flash/conf/buddies2.conf.bad", "/flash/conf/buddies2.conf.bad1"}) {
    SCOPED_TRACE(kept);
    writeBook(
        R"([{"name":"x","protocol":2,"nickname":"A"},{"name":"y","protocol":2,"nickname":"A"}])");
    // Taken before the read, as the default list then replaces the file at this path.
    const std::string bytes = root.readFile(kBook);
    lines.clear();
    QNTudpcommMsg again(8, 4000);
    ASSERT_EQ(store->readBuddiesOrDefault((again.putU32(25), again)), 1);
    // -187 is the duplicate nickname: both records are called A.
    EXPECT_TRUE(logged("Cannot read new buddy file, error -187"));
    EXPECT_TRUE(logged(std::string("Unreadable buddy list kept as ") + kept));
    EXPECT_EQ(root.readFile(kept), bytes);
    EXPECT_EQ(readBook(), defaults);
    EXPECT_EQ(entries(), defaults);
  }

  // A damaged older file stays as it is; the default list goes to the new file.
  ASSERT_EQ(::unlink(root.real(kBook).c_str()), 0);
  root.writeFile(kOldBook, le32(9) + "junk");
  lines.clear();
  QNTudpcommMsg third(8, 4000);
  ASSERT_EQ(store->readBuddiesOrDefault((third.putU32(25), third)), 1);
  EXPECT_TRUE(logged("Cannot dissect old V2 buddy file, error -1"));
  EXPECT_EQ(root.readFile(kOldBook), le32(9) + "junk");
  EXPECT_EQ(readBook(), defaults);
}

TEST_F(PhonebookFileTest, ReadFailingTwiceSendsNoEntries) {
  // A bad file, and a folder in the temporary file's place: the default cannot be written.
  writeBook(R"([{"name":"x","protocol":7}])");
  // A folder with something in it can neither be opened for writing nor simply removed as an empty
  // one, so the temporary file cannot come into being.
  root.writeFile("/flash/conf/buddiesTmp/x", "");
  QNTudpcommMsg msg(8, 4000);
  msg.putU32(25);
  // Measured with the code already in place: the failed read must leave the message with its code
  // and no part of a list.
  const int before = msg.length();
  EXPECT_EQ(store->readBuddiesOrDefault(msg), 0);
  EXPECT_TRUE(logged("Buddy list read failed TWICE!"));
  EXPECT_EQ(msg.length(), before);
}

// A queued list waits for the timer, and a newer one takes its place. The callback of the replaced
// list is told false at once, that of the written list true after the write, so each caller hears
// the outcome of its own list.
TEST_F(PhonebookFileTest, PauseOnTheLoopWritesTheNewestList) {
  QNTselFDSET loop;
  TAVIXbuddyTimer timer(*store);
  // The timer is added without a time to run at; queueBuddies is what makes it active.
  loop.addTim(&timer, 0);
  store->setBuddyTimer(&timer);
  BuddyList first;
  first.add(rvcp("a", "g", "A"));
  BuddyList second;
  second.add(rvcp("b", "g", "B"));
  second.add(rvcp("c", "g", "C"));
  std::vector<std::string> outcomes;
  store->queueBuddies(first,
                      [&](bool w) { outcomes.push_back(std::string("first ") + (w ? "1" : "0")); });
  EXPECT_TRUE(store->buddiesPending());
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(::access(root.real(kBook).c_str(), F_OK), -1);
  store->queueBuddies(
      second, [&](bool w) { outcomes.push_back(std::string("second ") + (w ? "1" : "0")); });
  EXPECT_EQ(outcomes, std::vector<std::string>{"first 0"});
  // The return value is the time of the next call, and 0 means that nothing is left to wait for.
  EXPECT_EQ(timer.onTimer(now + MyStore::kBuddyWritePauseUs), 0);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"first 0", "second 1"}));
  EXPECT_FALSE(store->buddiesPending());
  // The entry of the first list is absent: the newer list replaces the older one and is not merged
  // with it.
  EXPECT_EQ(readBook(), "b|g|B|pw|1|0|-1|-1|0|0|0|0\nc|g|C|pw|1|0|-1|-1|0|0|0|0\n");

  // A list still waiting at shutdown is written by the store's end.
  store->queueBuddies(first);
  // Detached before the store ends, so the write can come from the end of the store and not from
  // the timer.
  store->setBuddyTimer(nullptr);
  store.reset();
  EXPECT_EQ(readBook(), "a|g|A|pw|1|0|-1|-1|0|0|0|0\n");
}

// A write that a full flash refuses keeps the list: tried again every half second on the
// loop's timer (its failure logged once), written once there is space.
TEST_F(PhonebookFileTest, RefusedWriteIsRetriedUntilItGoesThrough) {
  QNTselFDSET loop;
  TAVIXbuddyTimer timer(*store);
  loop.addTim(&timer, 0);
  store->setBuddyTimer(&timer);
  root.writeFile("/flash/conf/buddiesTmp/x", "");  // no temporary file can be made
  BuddyList list;
  list.add(rvcp("a", "g", "A"));
  std::vector<bool> outcomes;
  store->queueBuddies(list, [&](bool w) { outcomes.push_back(w); });
  // The store's clock and the time given to onTimer move together, so the retry is counted from
  // the same moment in both.
  now += MyStore::kBuddyWritePauseUs;
  EXPECT_EQ(timer.onTimer(now), now + MyStore::kBuddyRetryUs);
  EXPECT_TRUE(store->buddiesPending());
  // A refused write is not yet an outcome: the callback is held back, since the list is still
  // going to be written.
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(logged("Cannot create buddy list temp file"));
  EXPECT_TRUE(logged("Buddy list not saved: tried again every 500 ms until it is"));
  lines.clear();
  now += MyStore::kBuddyRetryUs;
  EXPECT_EQ(timer.onTimer(now), now + MyStore::kBuddyRetryUs);
  EXPECT_TRUE(lines.empty());  // the same failure is not logged again
  // rmdir takes empty folders alone, so the file inside has to go first.
  ASSERT_EQ(0, ::unlink(root.real("/flash/conf/buddiesTmp/x").c_str()));
  ASSERT_EQ(0, ::rmdir(root.real("/flash/conf/buddiesTmp").c_str()));
  now += MyStore::kBuddyRetryUs;
  EXPECT_EQ(timer.onTimer(now), 0);
  EXPECT_FALSE(store->buddiesPending());
  // Three attempts were made, yet the callback ran once, with the final result.
  EXPECT_EQ(outcomes, std::vector<bool>{true});
  EXPECT_EQ(readBook(), "a|g|A|pw|1|0|-1|-1|0|0|0|0\n");
  // The store belongs to the fixture and lives longer than the local timer, so it must not keep a
  // pointer to it.
  store->setBuddyTimer(nullptr);
}

TEST_F(PhonebookFileTest, ReceivedListIsWrittenUnlessItDoesNotDecode) {
  BuddyList list;
  list.add(rvcp("a", "g", "A"));
  QNTudpcommMsg msg(8, 4000);
  list.encode(msg);
  store->receiveBuddyList(msg);  // no timer: at once
  EXPECT_EQ(readBook(), "a|g|A|pw|1|0|-1|-1|0|0|0|0\n");
  // Decoding fails before anything is written, so the file keeps the list received earlier.
  QNTudpcommMsg bad(8, 4000);
  bad.putU32(1).putU32(9);
  store->receiveBuddyList(bad);
  EXPECT_TRUE(logged("Cannot extract buddy list, error -190"));
  EXPECT_EQ(readBook(), "a|g|A|pw|1|0|-1|-1|0|0|0|0\n");
}

TEST_F(PhonebookFileTest, FactoryDefaultsByOption) {
  const std::vector<std::string> names = {"buddies.conf", "history.conf", "dovuvez.conf",
                                          "interfaces"};
  // Options 0 and 2 reset the same things, 1 spares the network, 4 the phonebook and 7 both. In
  // the table buddies.conf is set aside exactly when the phonebook is reset and interfaces exactly
  // when the network is, while history.conf and dovuvez.conf go with each option.
  struct Case {
    uint32_t option;
    std::vector<std::string> setAside;
    bool phonebook;
    bool network;
  } cases[] = {
      {0, {"buddies.conf", "history.conf", "dovuvez.conf", "interfaces"}, true, true},
      {1, {"buddies.conf", "history.conf", "dovuvez.conf"}, true, false},
      {2, {"buddies.conf", "history.conf", "dovuvez.conf", "interfaces"}, true, true},
      {4, {"history.conf", "dovuvez.conf", "interfaces"}, false, true},
      {7, {"history.conf", "dovuvez.conf"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Starts from an empty folder, because .old files of the previous option would otherwise pass
    // for results of this one.
    qntest::commandOutput({"rm", "-rf", root.real("/flash/conf")});
    qntest::commandOutput({"mkdir", "-p", root.real("/flash/conf")});
    // Each file holds its own name, so a text found under .old shows which file it came from.
    for (const std::string& n : names) root.writeFile("/flash/conf/" + n, "user " + n);
    root.writeFile(kBook, "user book");
    root.writeFile("/flash/conf/wpa_supplicant.conf", "user wpa");
    // Each option needs a new store: the reset turns writing off for good in the old one, and the
    // round ends by destroying it.
    makeStore();
    store->readConfig();
    store->factoryDefaults(c.option);
    EXPECT_FALSE(store->writeEnabled());
    EXPECT_TRUE(
        logged("Settings reverted to factory defaults (option " + std::to_string(c.option) + ")"));
    for (const std::string& n : names) {
      SCOPED_TRACE(n);
      const bool aside = std::find(c.setAside.begin(), c.setAside.end(), n) != c.setAside.end();
      EXPECT_EQ(root.readFile("/flash/conf/" + n + ".old"), aside ? "user " + n : "");
      // interfaces is left out because a new file takes its place at once; its contents are
      // checked further down.
      if (aside && n != "interfaces") {
        EXPECT_EQ(::access(root.real("/flash/conf/" + n).c_str(), F_OK), -1);
      }
    }
    // The newer phonebook gets no .old copy: it is either overwritten with the default list or
    // left untouched.
    EXPECT_EQ(root.readFile(kBook) == "user book", !c.phonebook);
    if (c.phonebook) {
      EXPECT_TRUE(logged("Default buddy list written."));
      EXPECT_EQ(readBook().substr(0, 11), "BriselIP10|");
    }
    const std::string interfaces = root.readFile("/flash/conf/interfaces");
    // A file that is merely missing does not count as reset: with a network reset there must be
    // new, non-empty contents.
    EXPECT_EQ(interfaces != "user interfaces" && !interfaces.empty(), c.network);
    EXPECT_EQ(root.readFile("/flash/conf/wpa_supplicant.conf") != "user wpa", c.network);

    // Nothing of the running settings reaches flash afterwards: not the poll, not a
    // received list, not the end of the store.
    const std::string interfacesAfter = root.readFile("/flash/conf/interfaces");
    const std::string bookAfter = root.readFile(kBook);
    // Leaves two changed settings pending, which a store with writing enabled would save later.
    EXPECT_EQ(apply(storetest::unsignedItem(15, 62) + storetest::unsignedItem(3, 0x0A000001)), 2);
    // A minute is well past the 10 s that a pending change waits before the poll writes it, so a
    // write that still got through would show.
    now += 60'000'000;
    store->poll(now);
    BuddyList list;
    list.add(rvcp("a", "g", "A"));
    QNTudpcommMsg msg(8, 4000);
    list.encode(msg);
    // Without a timer a received list is normally written at once, which makes this the direct
    // test of the blocked phonebook.
    store->receiveBuddyList(msg);
    store.reset();
    // The reset moved the settings file away, so its absence shows that neither the poll nor the
    // end of the store has written it anew.
    EXPECT_EQ(::access(root.real("/flash/conf/dovuvez.conf").c_str(), F_OK), -1);
    EXPECT_EQ(root.readFile("/flash/conf/interfaces"), interfacesAfter);
    EXPECT_EQ(root.readFile(kBook), bookAfter);
  }
  makeStore();
}

}  // namespace
