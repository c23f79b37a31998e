// The system model with a stand-in playing the core: every sender's datagram read back by
// a python3 struct reader, the phonebook operations and their codes, the registration
// answer's time window on an injected clock, the buddy statuses, a cut phonebook, the
// TL timer with its clock states and log lines, and the serial number's agent.
#include <arpa/inet.h>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/tessline/QNTtlClockQuery.h"
#include "UiFixture.h"
#include "app/common/Buddy.h"
#include "app/common/CallStatus.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "support/DatagramCollector.h"
#include "support/UnitRoot.h"
#include "widgets/WICcontainer.h"

namespace {

// Builds a buddy that is in no list yet. Its id becomes valid only when addBuddy takes it in; an
// empty alias will do for a buddy that is only called.
Buddy rvcpBuddy(const char* name, const char* group, const char* alias) {
  Buddy b;
  EXPECT_EQ(0, b.setRvcp(name, group));
  b.nickname = alias;
  return b;
}

// A model on a fresh unit root with its link attached to a stand-in of the core.
struct Linked {
  // The body runs after all members are built, so the link exists when it is attached. From here
  // on what the model sends can be fetched with core.drain().
  Linked() : model(nullptr, false, nullptr) {
    EXPECT_TRUE(core.attach(link));
    model.coreLink = &link;
  }
  qntest::UnitRoot root;
  uitest::ManualTimerHost host;
  R7sysifc model;
  uitest::CoreStandIn core;
  QNTudpClient link;
};

// A model whose log lines reach a collector; start() builds it, once the test has laid
// out the unit root.
struct Logged {
  // The log gets its collector before start() can build the model, so lines written during the
  // model's construction arrive too.
  Logged() { log.setCollector(collector.address()); }
  // The model stays owned by this struct. A second call would replace it and leave the reference
  // from the first call dangling.
  R7sysifc& start() {
    model = std::make_unique<R7sysifc>(&log, false, nullptr);
    return *model;
  }
  qntest::DatagramCollector collector;
  qntest::UnitRoot root;
  uitest::ManualTimerHost host;
  IPClogger log{"UI"};
  // Declared last and so destroyed first, while the log, the timer host and the unit root it was
  // built on still exist.
  std::unique_ptr<R7sysifc> model;
};

TEST(SystemModel, EverySenderWritesItsMessageForItsDestination) {
  Linked t;
  Buddy sip;
  ASSERT_EQ(0, sip.setSip("sip:desk@studio.example"));
  t.model.call(rvcpBuddy("studio1", "north", ""));
  t.model.call(sip);
  t.model.answerCall(true);
  t.model.answerCall(false);
  t.model.hangUp();
  // A search text is completed with a wildcard: "" goes out as "*" and "ab" as "ab*". One that
  // already ends in "%" or "*" goes out as it is. browseDevices treats its first argument alike,
  // so "st" becomes "st*".
  t.model.browseGroups("");
  t.model.browseGroups("ab");
  t.model.browseGroups("ab%");
  t.model.browseGroups("ab*");
  t.model.browseDevices("st", "north", "pw");
  t.model.createGroup("newgroup", "grouppw", "adminpw");
  t.model.restartInterface(2);
  t.model.registerAtServer();
  t.model.requestFactoryDefaults();
  // The flag arrives inverted: true is sent as 0 and false as 1.
  t.model.requestReboot(true);
  t.model.requestReboot(false);
  t.model.sipReregister();

  // The lines stand in the order of the calls above, since the whole list is compared. Both calls,
  // the two answers and the hang-up share message 39 and differ in the word after it: 0 with the
  // address for a call, 1 and 2 for answerCall with true and false, 3 for hangUp.
  const std::vector<std::string> expected = {
      "0 39 0 'rvcp:studio1@north'",
      "0 39 0 'sip:desk@studio.example'",
      "0 39 1",
      "0 39 2",
      "0 39 3",
      "6 94 '*' 0xffffffff",
      "6 94 'ab*' 0xffffffff",
      "6 94 'ab%' 0xffffffff",
      "6 94 'ab*' 0xffffffff",
      "6 96 'st*' 'north' 'pw' 0xffffffff",
      "6 82 'newgroup' 'grouppw' 'adminpw'",
      "9 46 2",
      "4 171",
      "4 154",
      "7 157 0",
      "7 157 1",
      "8 163 0",
  };
  EXPECT_EQ(expected, uitest::readBack(t.root, t.core.drain()));
}

TEST(SystemModel, ChangedVariablesGoOutOnceAndAnEmptyQueueSendsNothing) {
  Linked t;
  // With nothing changed there must be no datagram at all, not one with an empty list.
  EXPECT_EQ(0, t.model.sendChangedVariables());
  EXPECT_TRUE(t.core.drain().empty());

  ASSERT_EQ(0, t.model.setupDone.set(1));
  ASSERT_EQ(0, t.model.headphoneSource.set(1));
  ASSERT_EQ(0, t.model.serialNumber.set("SN-0042"));
  // The result counts variables, not datagrams: three changes return 3 and travel in one message.
  // Sending empties the queue, so the second call returns 0.
  EXPECT_EQ(3, t.model.sendChangedVariables());
  EXPECT_EQ(0, t.model.sendChangedVariables());
  const std::vector<std::string> lines = uitest::readBack(t.root, t.core.drain());
  ASSERT_EQ(1u, lines.size());
  // Each item is the variable's id, its type letter and its value.
  EXPECT_EQ("0 15 79l=1 90u=1 86s='SN-0042'", lines[0]);
}

TEST(SystemModel, AProfileGoesOutAsItsVariables) {
  Linked t;
  // An unknown profile returns null and sends nothing; the single line expected below belongs to
  // the second call.
  EXPECT_EQ(nullptr, t.model.sendProfile(99, 2));
  ASSERT_NE(nullptr, t.model.sendProfile(0, 2));
  const std::vector<std::string> lines = uitest::readBack(t.root, t.core.drain());
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0u, lines[0].rfind("0 15 ", 0)) << lines[0];
  EXPECT_NE(std::string::npos, lines[0].find(" 56u=")) << lines[0];
  EXPECT_EQ(std::string::npos, lines[0].find("LEFT")) << lines[0];
}

TEST(SystemModel, WithoutALinkNothingIsSent) {
  Linked t;
  t.model.coreLink = nullptr;
  ASSERT_EQ(0, t.model.setupDone.set(1));
  // Returns 0 although setupDone was changed just before: without a link no variable counts as
  // sent.
  EXPECT_EQ(0, t.model.sendChangedVariables());
  t.model.hangUp();
  t.model.requestReboot(true);
  t.model.browseGroups("x");
  t.model.sendBuddyList();
  Buddy b = rvcpBuddy("studio1", "north", "One");
  // Editing the phonebook does not depend on the link: the entry is added and the call succeeds,
  // only the message to the core is left out.
  EXPECT_EQ(0, t.model.addBuddy(b));
  EXPECT_EQ(1, t.model.buddies.count());
  EXPECT_EQ(0u, t.model.registerTime);
  EXPECT_TRUE(t.core.drain().empty());
}

TEST(SystemModel, PhonebookOperationsSendTheWholeListOnlyOnSuccess) {
  Linked t;
  Buddy one = rvcpBuddy("studio1", "north", "One");
  Buddy two = rvcpBuddy("studio2", "north", "Two");
  EXPECT_EQ(0, t.model.addBuddy(one));
  // addBuddy writes the new id back into its argument. The update and the removal below depend on
  // that.
  EXPECT_GE(one.id, 0);
  EXPECT_EQ(0, t.model.addBuddy(two));

  struct Case {
    const char* what;
    int expected;
    int result;
  };
  Buddy samePeer = rvcpBuddy("studio1", "north", "Other");
  Buddy sameAlias = rvcpBuddy("studio3", "north", "One");
  Buddy stranger = rvcpBuddy("studio4", "north", "Four");
  stranger.id = 9999;
  // Copied after the add, so it carries the id of "One"; updateBuddy finds its entry by that id
  // and not by the name.
  Buddy renamed = one;
  renamed.nickname = "First";
  // The operations run right here, while the table is being filled, from top to bottom. The
  // failing ones meet a list that holds both buddies, and the update comes before the removal.
  // Reordering the rows changes the datagrams expected below.
  const Case cases[] = {
      {"the same peer again", -188, t.model.addBuddy(samePeer)},
      {"an alias in use", -187, t.model.addBuddy(sameAlias)},
      {"an update of an unknown id", -186, t.model.updateBuddy(stranger)},
      {"a removal of an unknown id", -1, t.model.removeBuddy(9999)},
      {"an update", 0, t.model.updateBuddy(renamed)},
      {"a removal", 0, t.model.removeBuddy(two.id)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.result) << c.what;

  const std::vector<std::string> lines = uitest::readBack(t.root, t.core.drain());
  // Name, group, group password, alias; protocol, panic, redial and the codec words.
  const std::string oneRecord = "studio1/north//One:1,0,-1,-1,0,0,0,0";
  const std::string twoRecord = "studio2/north//Two:1,0,-1,-1,0,0,0,0";
  // Eight operations make four datagrams: the two adds, the update and the removal. Each carries
  // the complete list as it stands after the operation; a refused operation sends nothing.
  const std::vector<std::string> expected = {
      "0 25 " + oneRecord,
      "0 25 " + oneRecord + " " + twoRecord,
      "0 25 studio1/north//First:1,0,-1,-1,0,0,0,0 " + twoRecord,
      "0 25 studio1/north//First:1,0,-1,-1,0,0,0,0",
  };
  EXPECT_EQ(expected, lines);
}

TEST(SystemModel, ACutPhonebookLeavesThePreviousOne) {
  Linked t;
  BuddyList sent;
  Buddy a = rvcpBuddy("alpha", "north", "A");
  Buddy b = rvcpBuddy("beta", "north", "B");
  Buddy c = rvcpBuddy("gamma", "north", "C");
  ASSERT_EQ(0, sent.add(a));
  ASSERT_EQ(0, sent.add(b));
  ASSERT_EQ(0, sent.add(c));
  QNTudpcommMsg whole(0, 4000);
  sent.encode(whole);
  // Decoding replaces the phonebook but does not send it, so the drain below finds only the
  // message of the later add.
  ASSERT_EQ(0, t.model.decodeBuddyList(whole));
  ASSERT_EQ(3, t.model.buddies.count());

  // The same list cut inside its last entry.
  QNTudpcommMsg cut(0, 4000);
  cut.setPayload(whole.payload(), whole.length() - 10);
  // The first two entries are still complete in the cut message. They must not reach buddies: a
  // list that fails part way is dropped as a whole and the three old entries stay.
  EXPECT_EQ(-190, t.model.decodeBuddyList(cut));
  EXPECT_EQ(3, t.model.buddies.count());

  // The next edit sends every entry, not the ones before the cut.
  Buddy d = rvcpBuddy("delta", "north", "D");
  ASSERT_EQ(0, t.model.addBuddy(d));
  const std::vector<std::string> lines = uitest::readBack(t.root, t.core.drain());
  ASSERT_EQ(1u, lines.size());
  // The slash ends the name in the record, so each search matches a whole name and not just its
  // beginning.
  for (const char* name : {"alpha/", "beta/", "gamma/", "delta/"})
    EXPECT_NE(std::string::npos, lines[0].find(name)) << name << " in " << lines[0];
}

TEST(SystemModel, TheRegistrationAnswerIsShownOnlyWithinThreeSeconds) {
  Linked t;
  // Microseconds, and not 0 at the start: registerTime takes this value, and a registerTime of 0
  // means that no request is waiting.
  uint64_t now = 10'000'000;
  t.model.clock = [&] { return now; };
  GRCdisplay display({256, 64});
  WICdesktopSimple desk(display, 0);
  R7popup popup(&t.model, nullptr);
  desk.add(&popup, false, true);
  popup.notify(kWicHide, &popup);
  t.model.popup = &popup;

  struct Case {
    uint64_t afterUs;
    bool shown;
  };
  // The window is 3'000'000 us: 2'999'999 is still inside, 3'500'000 is not. The last case follows
  // a late answer and shows that a new request opens a new window.
  for (const Case& c : {Case{2'000'000, true}, Case{3'500'000, false}, Case{2'999'999, true}}) {
    // Without this the message of an earlier case would still be in view and a late answer would
    // seem to be shown.
    popup.dismiss(0);
    t.model.registerAtServer();
    EXPECT_EQ(now, t.model.registerTime);
    now += c.afterUs;
    t.model.onRegistered();
    // An answer uses up the request whether it came in time or not.
    EXPECT_EQ(0u, t.model.registerTime);
    EXPECT_EQ(c.shown, desk.topVisible() == &popup) << c.afterUs;
    if (c.shown) {
      EXPECT_STREQ("Unit successfully registered", popup.text().text());
    }
  }
  // A message 14 without a request shows nothing.
  popup.dismiss(0);
  t.model.onRegistered();
  EXPECT_NE(&popup, desk.topVisible());
  // The popup is declared after the desktop and destroyed before it, so it is taken out first.
  desk.removeAll(false);
}

TEST(SystemModel, BuddyStatusesComeFromMessageSixAndAFailingEntryIsLogged) {
  Logged t;
  R7sysifc& model = t.start();
  qntest::DatagramCollector& collector = t.collector;
  Buddy a = rvcpBuddy("alpha", "north", "A");
  Buddy b = rvcpBuddy("beta", "north", "B");
  ASSERT_EQ(0, model.addBuddy(a));
  ASSERT_EQ(0, model.addBuddy(b));
  model.buddies.markAllOffline();

  QNTudpcommMsg message(0, 4000);
  // The message is a plain run of name, group and status. The first entry matches a buddy; the
  // second names nobody in the phonebook and has to produce the log line.
  message.putString("alpha").putString("north").putU8(1);
  message.putString("nobody").putString("south").putU8(1);
  model.applyBuddyStatus(message);
  EXPECT_EQ(Buddy::kStatusOnline, model.buddies.statusOf(a.id));
  // beta is not named in the message, so it ends as unknown.
  EXPECT_EQ(Buddy::kStatusUnknown, model.buddies.statusOf(b.id));
  std::string line;
  ASSERT_TRUE(collector.receive(line));
  EXPECT_NE(std::string::npos,
            line.find("Buddy status update error -198 with nobody@south, status 1"))
      << line;

  // A message that lists nobody leaves every status 0.
  QNTudpcommMsg empty(0, 16);
  model.applyBuddyStatus(empty);
  EXPECT_EQ(Buddy::kStatusUnknown, model.buddies.statusOf(a.id));
}

TEST(SystemModel, AVariableListThatFailsIsLoggedWithItsId) {
  Logged t;
  R7sysifc& model = t.start();
  qntest::DatagramCollector& collector = t.collector;
  QNTudpcommMsg message(0, 100);
  message.putU32(90).putU32('u').putU32(1);
  message.putU32(86).putU32('l').putU32(5);  // the serial number is a text
  // The second item offers a number for a text variable, and decodeVariables answers with a
  // negative code.
  EXPECT_LT(model.decodeVariables(message), 0);
  // The item before the failing one stays applied; a failure does not undo the list.
  EXPECT_EQ(1u, model.headphoneSource.get());
  std::string line;
  ASSERT_TRUE(collector.receive(line));
  EXPECT_NE(std::string::npos, line.find("Sysvar update error ")) << line;
  EXPECT_NE(std::string::npos, line.find(" with ID 86")) << line;
}

// What the model hands on to the windows.
struct RecordingViews : R7modelViews {
  void tlStreamsChanged(const QNTvector<QNTtlStrmMgrBase::STI>& list) override {
    ++listsSeen;
    lastCount = list.count();
  }
  void tlStatusChanged(bool present) override { statuses.push_back(present); }
  void tlClockChanged(int state) override { clockStates.push_back(state); }
  void serialNumberChanged(const QNTastrc& serial) override { serials.push_back(serial.text()); }
  void serverSettingsChanged() override {}
  void nameLineChanged(const QNTastrc& /*line*/) override {}
  int listsSeen = 0;
  int lastCount = 0;
  std::vector<bool> statuses;
  std::vector<int> clockStates;
  std::vector<std::string> serials;
};

// The audio driver's three words in a file under the unit root.
void writeClockWords(const qntest::UnitRoot& root, uint32_t counter, uint32_t master,
                     uint32_t identity) {
  // The driver's path is mapped into the unit root, so the real device is not touched.
  const std::string path = root.real(QNTtlClockQuery::kDevicePath);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Only the master word is in network byte order; the counter and the identity stay in the
  // host's. 0x0A000001 is therefore logged as 10.0.0.1.
  const uint32_t words[3] = {counter, htonl(master), identity};
  // All three words, 12 bytes, go to offset 0 in one write, replacing the previous ones together.
  ASSERT_EQ(12, ::pwrite(fd, words, sizeof words, 0));
  ::close(fd);
}

// Reads until a receive brings no further line. This also empties the collector, so the next call
// sees only what was logged in between.
std::vector<std::string> linesUntilQuiet(qntest::DatagramCollector& collector) {
  std::vector<std::string> lines;
  std::string line;
  while (collector.receive(line, 300)) lines.push_back(line);
  return lines;
}

// Looks for the text anywhere in a line, since the log may put something of its own around it.
bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(SystemModel, TheTimerRefreshesTheStreamsAndReportsTheClock) {
  Logged t;
  const qntest::UnitRoot& root = t.root;
  // The counter has to move for a clock to count as present. The test raises it from 100 to 200
  // and 300 before the polls that should find one, and leaves it at 300 for the poll that should
  // find none.
  writeClockWords(root, 100, 0x0A000001, 7);
  root.writeFile("/tmp/tlstreams", "Sxxx 239.192.0.7\t'Studio A'\n");
  R7sysifc& model = t.start();
  qntest::DatagramCollector& collector = t.collector;
  uitest::ManualTimerHost& host = t.host;
  RecordingViews views;
  model.views = &views;
  EXPECT_EQ(R7sysifc::kClockUnknown, model.clockState);
  // Times are those of the manual host, in milliseconds from 0. The first poll is due at 3000, so
  // 2999 does nothing and one more triggers it.
  EXPECT_EQ(3000u, host.armedAt);

  // The first expiry after 3 s: the streams, a good clock, both log lines.
  writeClockWords(root, 200, 0x0A000001, 7);
  host.advance(2999);
  EXPECT_EQ(0, views.listsSeen);
  host.advance(1);
  EXPECT_EQ(1, views.listsSeen);
  EXPECT_EQ(2, views.lastCount);  // "No Input" and stream 7
  EXPECT_EQ(std::vector<bool>{true}, views.statuses);
  EXPECT_EQ(std::vector<int>{2}, views.clockStates);
  // The model and the views number the states differently: a good clock is 1 in clockState, but 2
  // in tlClockChanged, where 1 stands for several clocks and 0 for none. Do not pass one where the
  // other is expected.
  EXPECT_EQ(1, model.clockState);
  // The first delay is 3000, the later ones are 2000: armed again at 3000, the timer is due at
  // 5000.
  EXPECT_EQ(5000u, host.armedAt);
  std::vector<std::string> lines = linesUntilQuiet(collector);
  EXPECT_TRUE(hasLine(lines, "TL clock status changed to: Good clock")) << lines.size();
  EXPECT_TRUE(hasLine(lines, "New TL clock source: 10.0.0.1")) << lines.size();

  // 2 s later the identity changed: several clocks; the master is known, no source line.
  writeClockWords(root, 300, 0x0A000001, 8);
  host.advance(2000);
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ((std::vector<int>{2, 1}), views.clockStates);
  lines = linesUntilQuiet(collector);
  EXPECT_TRUE(hasLine(lines, "TL clock status changed to: Multiple clocks"));
  EXPECT_FALSE(hasLine(lines, "New TL clock source"));
  EXPECT_EQ(1, views.listsSeen);  // the file did not change

  // The counter stands still: no clock; a new master is named.
  writeClockWords(root, 300, 0x0A000002, 8);
  host.advance(2000);
  EXPECT_EQ((std::vector<int>{2, 1, 0}), views.clockStates);
  lines = linesUntilQuiet(collector);
  EXPECT_TRUE(hasLine(lines, "TL clock status changed to: No clock"));
  EXPECT_TRUE(hasLine(lines, "New TL clock source: 10.0.0.2"));

  // The same state again logs nothing.
  host.advance(2000);
  EXPECT_TRUE(linesUntilQuiet(collector).empty());
}

TEST(SystemModel, WithoutAClockDeviceThePollsFindNoClock) {
  Logged t;
  R7sysifc& model = t.start();
  qntest::DatagramCollector& collector = t.collector;
  RecordingViews views;
  model.views = &views;
  t.host.advance(3000);
  EXPECT_EQ(std::vector<int>{0}, views.clockStates);
  EXPECT_EQ(0, model.clockState);
  EXPECT_EQ(0, views.listsSeen);  // no stream file: nothing changed
  const std::vector<std::string> lines = linesUntilQuiet(collector);
  EXPECT_TRUE(hasLine(lines, "TL clock status changed to: No clock"));
  EXPECT_TRUE(hasLine(lines, "New TL clock source: 0.0.0.0"));
}

TEST(SystemModel, TheStreamSettersRefreshTheList) {
  qntest::UnitRoot root;
  root.writeFile("/tmp/tlstreams", "Sxxx 239.192.0.7\t'Seven'\nSxxx 239.192.0.8\t'Eight'\n");
  uitest::ManualTimerHost host;
  R7sysifc model(nullptr, false, nullptr);
  RecordingViews views;
  model.views = &views;
  // The unit's own transmit stream is left out of the list to choose from: of streams 7 and 8 only
  // 8 remains, after "No Input".
  model.setTLxmtStream(7);
  EXPECT_EQ(1, views.listsSeen);
  EXPECT_EQ(2, model.tlStreamList.count());  // no input, 8
  // Stream 9 is not in the file. As the chosen receive stream it still gets an entry at the end,
  // named "Unavailable", so the list grows from two to three.
  model.setTLrcvStream(9);
  EXPECT_EQ(2, views.listsSeen);
  ASSERT_EQ(3, model.tlStreamList.count());
  EXPECT_EQ(9, model.tlStreamList.at(2)->number);
  EXPECT_STREQ("Unavailable", model.tlStreamList.at(2)->name.text());
  EXPECT_STREQ("No Input", model.tlStreamList.at(0)->name.text());
}

TEST(SystemModel, TheSerialNumbersAgentTellsTheStatusWindow) {
  qntest::UnitRoot root;
  uitest::ManualTimerHost host;
  R7sysifc model(nullptr, false, nullptr);
  RecordingViews views;
  model.views = &views;
  QNTudpcommMsg message(0, 100);
  message.putU32(86).putU32('s').putString("SN-77");
  EXPECT_GE(model.decodeVariables(message), 0);
  // The callback comes from decoding the variable; no timer has to run for it.
  EXPECT_EQ(std::vector<std::string>{"SN-77"}, views.serials);
  EXPECT_STREQ("SN-77", model.serialNumber.get().text());
  // A value that came in as a message must not be queued as a change, or it would be sent straight
  // back.
  EXPECT_EQ(0, model.variables.changedCount());
}

TEST(SystemModel, FontsComeFromTheBuiltInTable) {
  qntest::UnitRoot root;
  uitest::ManualTimerHost host;
  R7sysifc model(nullptr, false, nullptr);
  for (const char* name : {"F9x5m", "F9x5p", "F8x4p", "Tah08p", "Tah10p"})
    EXPECT_TRUE(model.font(name).isValid()) << name;
  // An unknown name gives a font without data instead of a failure, so a caller has to check
  // isValid() or data().
  EXPECT_EQ(nullptr, model.font("Nope").data());
  EXPECT_EQ(static_cast<int32_t>(QNNcallState::kIdle), model.callState);
  EXPECT_NE(nullptr, model.variables.findById(QNNsysvar::kWizardState));
  EXPECT_NE(nullptr, model.variables.findById(QNNsysvar::SERIALNUM));
  EXPECT_NE(nullptr, model.variables.findById(QNNsysvar::kHeadphoneOutput));
}

}  // namespace
