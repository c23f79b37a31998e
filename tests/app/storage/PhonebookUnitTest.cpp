// The built core and storage with the phonebook: the default list at a first start, a
// list from a ui stand-in on flash after the pause and back from the hub after a
// restart of both, a burst of lists leaving the newest on flash with storage alive, the
// factory reset's reboot request to an html stand-in, and a list that a full flash
// refused written once there is space.
#include <chrono>
#include <cstdio>
#include <memory>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "StorageUnit.h"
#include "app/common/BuddyList.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace {

using qntest::CoreUnit;
using qntest::nextMessage;
using qntest::Program;
using qntest::readU32;

using qntest::kHTML;
using qntest::kStorage;
using qntest::kUI;
const std::string kBook = "/flash/conf/buddies2.conf";

std::unique_ptr<Program> startStorage(CoreUnit& unit) {
  return std::make_unique<Program>(
      qntest::programPath("storage"),
      std::vector<std::string>{"-log", "conso", "-logudp", "127.0.0.1"},
      unit.root().real("/var/log/storage.out"));
}

std::string model(std::vector<std::string> args) {
  args.insert(args.begin(), {"/usr/bin/python3", QN_SOURCE_DIR "/tests/support/serial3_model.py"});
  return qntest::commandOutput(args);
}

BuddyList listOf(int first, int n) {
  BuddyList list;
  for (int i = first; i < first + n; ++i) {
    Buddy b;
    b.setRvcp(("peer" + std::to_string(i)).c_str(), "grp");
    b.setGroupPassword("pw");
    b.nickname = ("Peer " + std::to_string(i)).c_str();
    list.add(b);
  }
  return list;
}

std::string bookLines(int first, int n) {
  std::string out;
  for (int i = first; i < first + n; ++i)
    out +=
        "peer" + std::to_string(i) + "|grp|Peer " + std::to_string(i) + "|pw|1|0|-1|-1|0|0|0|0\n";
  return out;
}

void sendList(QNTudpClient& ui, const BuddyList& list) {
  QNTudpClient::TxMsg& msg = ui.newMsg();
  msg.putU32(25);
  list.encode(msg);
  ASSERT_EQ(msg.send(0), 0);
}

// Until the model reads want from buddies2.conf, or the deadline passes.
::testing::AssertionResult bookHolds(CoreUnit& unit, const std::string& want,
                                     std::chrono::milliseconds deadline) {
  return qntest::waitUntil(
      "the phonebook file holding the list",
      [&] {
        return model({"readbook", unit.root().real(kBook)}) == want;
      },
      deadline, std::chrono::milliseconds(100));
}

// The next message of that code within the deadline: its bytes, else empty.
std::string nextOfCode(QNTudpClient& client, uint32_t code, int timeoutMs) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < limit) {
    const std::string m = nextMessage(client, 200);
    if (m.size() >= 4 && readU32(m) == code) return m;
  }
  return "";
}

// The hub's copy of the phonebook, asked for with message 26.
std::string hubList(QNTudpClient& ui) {
  QNTudpClient::TxMsg& ask = ui.newMsg();
  ask.putU32(26);
  EXPECT_EQ(0, ask.send(0));
  return nextOfCode(ui, 25, 3000);
}

TEST(PhonebookUnit, ListSurvivesARestartOfBothAndStartsAsTheDefault) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  unit.root().writeFile("/etc/network/.keep", "");
  auto storage = startStorage(unit);
  ASSERT_TRUE(unit.log().waitFor("Started up.")) << unit.root().readFile("/var/log/storage.out");
  EXPECT_TRUE(unit.log().contains("Default buddy list written."));
  auto ui = unit.attach(kUI);
  std::string hub = hubList(*ui);
  ASSERT_GE(hub.size(), 4u);
  EXPECT_NE(hub.find("BriselIP10"), std::string::npos);

  const BuddyList mine = listOf(1, 3);
  sendList(*ui, mine);
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_TRUE(bookHolds(unit, bookLines(1, 3), std::chrono::seconds(5)));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(900));

  ui.reset();
  storage->signal(SIGKILL);
  storage->wait(std::chrono::seconds(5));
  unit.restartCore();
  storage = startStorage(unit);
  ASSERT_TRUE(unit.log().waitFor("3 buddies read from /flash/conf/buddies2.conf"));
  ui = unit.attach(kUI);
  // The read is logged before the list reaches the hub: ask until it is there.
  BuddyList back;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (back.count() == 0 && std::chrono::steady_clock::now() < limit) {
    hub = hubList(*ui);
    QNTudpcommMsg body(0, 4000);
    if (hub.size() > 4) body.setPayload(hub.data(), static_cast<int>(hub.size()));
    uint32_t code = 0;
    if (body.getU32(code)) back.decode(body);
    if (back.count() == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // polling the hub
  }
  ASSERT_EQ(back.count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Buddy::samePeer(*back.at(i), *mine.at(i)));
    EXPECT_TRUE(back.at(i)->nickname == mine.at(i)->nickname);
  }
}

TEST(PhonebookUnit, BurstLeavesTheNewestListAndStorageAlive) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  unit.root().writeFile("/etc/network/.keep", "");
  auto storage = startStorage(unit);
  ASSERT_TRUE(unit.log().waitFor("Started up."));
  auto ui = unit.attach(kUI);
  auto html = unit.attach(kHTML);
  for (int i = 1; i <= 40; ++i) {
    sendList(*ui, listOf(i, 1 + i % 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a user's quick edits
  }
  EXPECT_TRUE(bookHolds(unit, bookLines(40, 1), std::chrono::seconds(5)));
  // Still answering: the factory reset keeping phonebook and network asks html to reboot.
  QNTudpClient::TxMsg& reset = html->newMsg();
  reset.putU32(154).putU32(5);
  ASSERT_EQ(reset.send(kStorage), 0);
  const std::string reboot = nextOfCode(*html, 157, 5000);
  ASSERT_EQ(reboot.size(), 8u);
  EXPECT_EQ(readU32(reboot, 4), 0xFFFFFFFFu);
  EXPECT_TRUE(storage->running());
  EXPECT_EQ(model({"readbook", unit.root().real(kBook)}), bookLines(40, 1));
  EXPECT_TRUE(unit.log().waitFor("Settings reverted to factory defaults (option 5)"));
}

TEST(PhonebookUnit, FactoryResetWithAndWithoutReboot) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  unit.root().writeFile("/etc/network/.keep", "");
  auto storage = startStorage(unit);
  ASSERT_TRUE(unit.log().waitFor("Started up."));
  auto ui = unit.attach(kUI);
  auto html = unit.attach(kHTML);
  sendList(*ui, listOf(1, 2));
  ASSERT_TRUE(bookHolds(unit, bookLines(1, 2), std::chrono::seconds(5)));

  // The reboot request goes to html exactly when bit 2 is clear; each reset sets the
  // files aside again. The first keeps the phonebook.
  struct Reset {
    uint32_t option;
    bool wordSent;
    bool reboot;
  };
  for (const Reset& r : {Reset{7, true, false}, Reset{2, true, false}, Reset{4, true, true},
                         Reset{1, true, true}, Reset{0, false, true}}) {
    SCOPED_TRACE(r.option);
    unit.root().writeFile("/flash/conf/history.conf", "calls " + std::to_string(r.option));
    QNTudpClient::TxMsg& reset = ui->newMsg();
    reset.putU32(154);
    if (r.wordSent) reset.putU32(r.option);  // a message without the word is option 0
    ASSERT_EQ(reset.send(kStorage), 0);
    EXPECT_TRUE(unit.log().waitFor("Settings reverted to factory defaults (option " +
                                   std::to_string(r.option) + ")"));
    const std::string reboot = nextOfCode(*html, 157, r.reboot ? 5000 : 1000);
    EXPECT_EQ(reboot.size(), r.reboot ? 8u : 0u);
    if (r.reboot && reboot.size() == 8) {
      EXPECT_EQ(readU32(reboot, 4), 0xFFFFFFFFu);
    }
    EXPECT_EQ(unit.root().readFile("/flash/conf/history.conf.old"),
              "calls " + std::to_string(r.option));
    if (r.option == 7) {
      EXPECT_EQ(model({"readbook", unit.root().real(kBook)}), bookLines(1, 2));
    }
  }
  EXPECT_NE(model({"readbook", unit.root().real(kBook)}).find("BriselIP10|public|Varkon Line"),
            std::string::npos);
  EXPECT_NE(unit.root().readFile("/flash/conf/interfaces"), "");

  // Persistence is off until the next start: a later list stays off flash.
  sendList(*ui, listOf(5, 1));
  EXPECT_TRUE(unit.log().waitFor("Buddy list not saved"));
  EXPECT_NE(model({"readbook", unit.root().real(kBook)}).find("BriselIP10"), std::string::npos);
  EXPECT_TRUE(storage->running());
}

TEST(PhonebookUnit, WriteRefusedByAFullFlashIsRetriedOnceThereIsSpace) {
  QN_IN_PRIVATE_NETWORK();
  storetest::StorageUnit storage;
  CoreUnit& unit = storage.unit();
  auto ui = unit.attach(kUI);
  // Flash refuses the temporary file: a folder stands in its place.
  unit.root().writeFile("/flash/conf/buddiesTmp/x", "");
  sendList(*ui, listOf(1, 2));
  ASSERT_TRUE(unit.log().waitFor("Buddy list not saved: tried again every 500 ms until it is"));
  // Some attempts later the list is still waiting, and the failure was logged once.
  EXPECT_FALSE(bookHolds(unit, bookLines(1, 2), std::chrono::milliseconds(1500)));
  const std::string out = storage.out();
  size_t failures = 0;
  for (size_t at = out.find("Cannot create buddy list temp file"); at != std::string::npos;
       at = out.find("Cannot create buddy list temp file", at + 1))
    ++failures;
  EXPECT_EQ(failures, 1u) << out;
  // Space again: the next attempt writes the list, and later lists go their usual way.
  std::remove(unit.root().real("/flash/conf/buddiesTmp/x").c_str());
  std::remove(unit.root().real("/flash/conf/buddiesTmp").c_str());
  EXPECT_TRUE(bookHolds(unit, bookLines(1, 2), std::chrono::seconds(3)));
  EXPECT_TRUE(unit.log().waitFor("Buddy list saved to /flash/conf/buddies2.conf, 2 entries"));
  sendList(*ui, listOf(5, 1));
  EXPECT_TRUE(bookHolds(unit, bookLines(5, 1), std::chrono::seconds(5)));
  EXPECT_TRUE(storage.storage().running());
}

}  // namespace
