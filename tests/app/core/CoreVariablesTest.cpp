// The hub's variable store through the built core: the gate before storage's first
// set, updates passed on or sent back corrected, the port and device-name checks, the
// requests for one or all variables, and items the store refuses.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreMessages.h"
#include "app/common/SysvarTable.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/HeldPort.h"

namespace {

using qntest::CoreUnit;
using qntest::drainGreeting;
using qntest::HeldPort;
using qntest::nextMessage;
using qntest::quiet;
using qntest::readU32;
using qntest::send;
using qntest::signedItem;
using qntest::textItem;
using qntest::u32;
using qntest::unsignedItem;

using qntest::kHTML;
using qntest::kShell;
using qntest::kStorage;
using qntest::kTelephony;
using qntest::kUI;

// A block carries its own byte count ahead of its bytes, so this one is 20 bytes long: id, type,
// the count 8 and eight bytes of 0x01.
std::string blockItem(int32_t id) { return u32(id) + u32('b') + u32(8) + std::string(8, '\x01'); }

// Storage's set: every variable of the table at a plain value, with some given.
std::string initialSet(const std::map<int32_t, std::string>& given) {
  // Message 15 carries variables in both directions: storage's set, the clients' updates and the
  // hub's replies.
  std::string msg = u32(15);
  // Items go out in ascending id order without gaps.
  for (int32_t id = 0; id < QNNsysvar::kCount; ++id) {
    // A given entry replaces the whole item, its id included, so the map key and the id inside the
    // item must agree.
    if (given.count(id) != 0) {
      msg += given.at(id);
      continue;
    }
    switch (sysvarType(id)) {
      case 's': msg += textItem(id, ""); break;
      case 'l': msg += signedItem(id, 0); break;
      case 'u': msg += unsignedItem(id, 0); break;
      default: msg += blockItem(id); break;
    }
  }
  return msg;
}

// The ids inside the items repeat the keys as plain numbers; change both together. The later tests
// start from these values, for example 5062 as the old SIP port. The device name holds a space and
// a slash on purpose: a checked name would come back with underscores.
const std::map<int32_t, std::string> kStored = {
    {QNNsysvar::PASSWD, textItem(0, "pw")},        {QNNsysvar::DEVNAME, textItem(2, "Studio A/1")},
    {QNNsysvar::PUSHPORT, unsignedItem(24, 9150)}, {QNNsysvar::TAVIXLISTEN, signedItem(29, 9001)},
    {QNNsysvar::SIPPORT, unsignedItem(35, 5062)},  {QNNsysvar::HTTPPORT, signedItem(84, 8080)},
    {QNNsysvar::AUTOREDIAL, unsignedItem(38, 3)},
};

// One item of a reply.
struct Item {
  int32_t id;
  uint32_t type;
  // The raw value bytes: a text keeps its terminating zero and a block keeps its four-byte count.
  std::string value;
};

// The items of a message 15, or none when one of them does not parse.
std::vector<Item> itemsOf(const std::string& msg) {
  std::vector<Item> items;
  // Skips the message number; a message that is nothing but the number gives an empty list.
  size_t at = 4;
  while (at + 8 < msg.size()) {
    Item item{static_cast<int32_t>(readU32(msg, at)), readU32(msg, at + 4), ""};
    at += 8;
    size_t length = 4;
    // The length takes in the terminating zero, so "Studio A/1" counts as 11 bytes.
    if (item.type == 's') length = msg.find('\0', at) - at + 1;
    // The count itself belongs to the value: a block of 8 bytes takes 12.
    if (item.type == 'b') length = 4 + readU32(msg, at);
    // A number with fewer than four bytes left drops the items already read too, so a caller
    // comparing the item count notices.
    if (at + length > msg.size()) return {};
    item.value = msg.substr(at, length);
    at += length;
    items.push_back(item);
  }
  return items;
}

// The five roles of a unit, their greetings read.
struct Roles {
  // The members below are initialised before this body runs, so all five clients are attached by
  // the time the greetings are read. Reading them here lets a test take the next message as the
  // answer to its own step.
  Roles() {
    for (QNTudpClient* client : all()) drainGreeting(*client);
  }
  // The pointers stay owned by the members; tests compare them with the sender's to leave it out
  // of a loop.
  std::vector<QNTudpClient*> all() {
    return {storage.get(), ui.get(), html.get(), telephony.get(), shell.get()};
  }
  // Storage's first set, received by the four others.
  void storeInitialSet() {
    // The ASSERT macros need a void function and leave just this one when they fail, not the test
    // that called it.
    const std::string set = initialSet(kStored);
    ASSERT_EQ(0, send(*storage, 0, set));
    for (QNTudpClient* client : all()) {
      if (client != storage.get()) {
        ASSERT_EQ(set, nextMessage(*client));
      }
    }
    // The sender of an update that is taken unchanged gets no copy of it.
    ASSERT_TRUE(quiet(*storage));
  }
  // Reads what the clients received and the test does not look at.
  void drainAll() {
    for (QNTudpClient* client : all()) drainGreeting(*client);
  }
  // Returns whatever data message comes next, so the client must have nothing unread when this is
  // called. An empty text means that no answer came in time. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  std::string ask(QNTudpClient& client, const std::string& request) {
    EXPECT_EQ(0, send(client, 0, request));
    return nextMessage(client);
  }

  // Must stay the first member: the clients are initialised from it in declaration order and are
  // destroyed before it.
  CoreUnit unit;
  std::unique_ptr<QNTudpClient> storage = unit.attach(kStorage);
  std::unique_ptr<QNTudpClient> ui = unit.attach(kUI);
  std::unique_ptr<QNTudpClient> html = unit.attach(kHTML);
  std::unique_ptr<QNTudpClient> telephony = unit.attach(kTelephony);
  std::unique_ptr<QNTudpClient> shell = unit.attach(kShell);
};

// Walks one hub through both states: first updates and requests are dropped with a log line, then
// storage's set opens the store and the same kinds of request are answered.
TEST(CoreVariables, NothingIsTakenOrAnsweredBeforeStoragesFirstSet) {
  QN_IN_PRIVATE_NETWORK();
  // Built after the macro, because the outer run returns there and must not start a core outside
  // the private network.
  Roles roles;
  ASSERT_EQ(0, send(*roles.ui, 0, u32(15) + textItem(14, "ntp.example")));
  EXPECT_TRUE(roles.unit.log().waitFor(
      "Core-3: Variable update received from UI before storage sent initial variables - ignored!"));
  EXPECT_TRUE(quiet(*roles.html));
  // Message 17 asks for all variables, message 16 for the ids listed behind it. Each empty answer
  // costs the full default wait of two seconds.
  for (const std::string& request : {u32(17), u32(16) + u32(2)}) {
    EXPECT_EQ("", roles.ask(*roles.shell, request));
  }
  EXPECT_TRUE(roles.unit.log().waitFor("Core-1: Premature variable request ignored!"));

  // The push port's default is taken at start although one of its ports is busy, so is
  // the stored HTTP port although it is taken (the web process reports that itself), and
  // storage's device name is not checked.
  HeldPort busy(true, true, 9152);
  // Both ports must be occupied before the set is sent; otherwise its acceptance would say nothing
  // about busy ports.
  ASSERT_TRUE(busy.held());
  HeldPort web(true, false, 8080);
  ASSERT_TRUE(web.held());
  roles.storeInitialSet();
  EXPECT_TRUE(roles.unit.log().waitFor("Initial set of system variables received from 'storage'"));

  const std::string all = roles.ask(*roles.shell, u32(17));
  const std::vector<Item> items = itemsOf(all);
  // ASSERT, because the loop below indexes the list by id. The number is written out here and in
  // the log line below, so a new variable in the table means changing both.
  ASSERT_EQ(91u, items.size());
  for (int32_t id = 0; id < QNNsysvar::kCount; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(id, items[static_cast<size_t>(id)].id);
    EXPECT_EQ(static_cast<uint32_t>(sysvarType(id)), items[static_cast<size_t>(id)].type);
  }
  // The explicit length keeps the terminating zero: ten characters and the zero make 11.
  EXPECT_EQ(std::string("Studio A/1\0", 11), items[2].value);
  EXPECT_EQ(u32(9150), items[24].value);
  // Skips the block's four-byte count to compare its content alone.
  EXPECT_EQ(std::string(8, '\x01'), items[30].value.substr(4));
  // The logged size is eight bytes more than the payload the client reads.
  EXPECT_TRUE(roles.unit.log().waitFor("All 91 variables returned in msg of size " +
                                       std::to_string(all.size() + 8)));

  // One variable or several, unknown ids skipped.
  EXPECT_EQ(u32(15) + signedItem(84, 8080) + textItem(2, "Studio A/1"),
            roles.ask(*roles.shell, u32(16) + u32(84) + u32(999) + u32(2)));
  // A request with no known id is still answered, with the bare message number; that differs from
  // the empty text of a time-out.
  EXPECT_EQ(u32(15), roles.ask(*roles.shell, u32(16) + u32(500)));
}

TEST(CoreVariables, UpdatesArePassedOnOrSentBackCorrected) {
  QN_IN_PRIVATE_NETWORK();
  Roles roles;
  roles.storeInitialSet();

  // Neither item needs correcting, so the others must receive these exact bytes.
  const std::string clean = u32(15) + textItem(14, "pool.example") + signedItem(28, 1);
  ASSERT_EQ(0, send(*roles.ui, 0, clean));
  for (QNTudpClient* client : roles.all()) {
    if (client != roles.ui.get()) {
      EXPECT_EQ(clean, nextMessage(*client));
    }
  }
  EXPECT_TRUE(quiet(*roles.ui));
  EXPECT_TRUE(roles.unit.log().waitFor("Core-1: 2 sysvars received from UI"));

  // Id 120 lies beyond the table of 91: the hub counts no variable as received but still passes
  // the message on.
  const std::string unknown = u32(15) + textItem(120, "x");
  ASSERT_EQ(0, send(*roles.ui, 0, unknown));
  EXPECT_EQ(unknown, nextMessage(*roles.html));
  EXPECT_TRUE(roles.unit.log().waitFor("Core-1: 0 sysvars received from UI"));
  // Just html's copy was read above; the other copies would be mistaken for the next step's
  // messages.
  roles.drainAll();

  HeldPort busy(true, true, 6000);
  ASSERT_TRUE(busy.held());
  // One refused item next to a good one: the hub puts the stored 5062 in place of 6000, keeps
  // "ntp2" and sends the corrected message to everybody, the sender included.
  ASSERT_EQ(0, send(*roles.html, 0, u32(15) + unsignedItem(35, 6000) + textItem(14, "ntp2")));
  for (QNTudpClient* client : roles.all()) {
    EXPECT_EQ(u32(15) + unsignedItem(35, 5062) + textItem(14, "ntp2"), nextMessage(*client));
  }
  EXPECT_TRUE(roles.unit.log().waitFor("SIP port chg: [5062] -> [6000]"));
  EXPECT_TRUE(roles.unit.log().waitFor("SIP port rejected to 5062"));
  EXPECT_TRUE(roles.unit.log().waitFor("Modified sysvar update message sent to clients"));
  // The store holds the same values that were sent out, not the requested port.
  EXPECT_EQ(u32(15) + unsignedItem(35, 5062) + textItem(14, "ntp2"),
            roles.ask(*roles.shell, u32(16) + u32(35) + u32(14)));
}

TEST(CoreVariables, PortChecks) {
  QN_IN_PRIVATE_NETWORK();
  Roles roles;
  roles.storeInitialSet();
  struct Case {
    const char* label;
    int32_t id;
    bool isSigned;
    // Wide enough for the negative signed values as well as for 70000 before they are cut to 32
    // bits.
    int64_t value;
    uint16_t held;  // 0: none
    bool tcp;
    bool udp;
    bool accepted;
  };
  // The order matters, since an accepted value is the old value of the next case for that id. Zero
  // differs by port: SIP takes it unless UDP 5060 is held, HTTP refuses it. 65536 + 7002 would
  // pass as 7002 if it were cut to 16 bits. The push port needs ports above its own value too:
  // 9400 fails while 9403 is held.
  const Case cases[] = {
      {"SIP port", 35, false, 0, 0, false, false, true},
      {"SIP port", 35, false, 5062, 0, false, false, true},
      {"SIP port", 35, false, 0, 5060, false, true, false},
      {"SIP port", 35, false, 6001, 6001, true, false, false},
      {"SIP port", 35, false, 70000, 0, false, false, false},
      {"SIP port", 35, false, 6002, 0, false, false, true},
      // The stored value again: no probe, so a busy port does not matter.
      {"SIP port", 35, false, 6002, 6002, true, true, true},
      {"Listen port", 29, true, 0, 0, false, false, true},
      {"Listen port", 29, true, 9001, 0, false, false, true},
      {"Listen port", 29, true, 7001, 7001, true, true, false},
      {"Listen port", 29, true, -5, 0, false, false, false},
      {"Listen port", 29, true, 65536 + 7002, 0, false, false, false},
      {"Listen port", 29, true, 9001, 9001, true, true, true},
      {"HTTP port", 84, true, 0, 0, false, false, false},
      {"HTTP port", 84, true, 8081, 8081, true, false, false},
      {"HTTP port", 84, true, -80, 0, false, false, false},
      {"HTTP port", 84, true, 8082, 0, false, false, true},
      {"HTTP port", 84, true, 8082, 8082, true, true, true},
      {"Push port", 24, false, 9300, 0, false, false, true},
      {"Push port", 24, false, 9300, 9300, true, true, true},
      {"Push port", 24, false, 9150, 9152, true, true, false},
      {"Push port", 24, false, 9400, 9403, false, true, false},
      {"Push port", 24, false, 65534, 0, false, false, false},
      {"Push port", 24, false, 0, 0, false, false, true},
  };
  // Mirrors what the hub should hold, beginning with the values of kStored.
  std::map<int32_t, int64_t> stored = {{35, 5062}, {29, 9001}, {84, 8080}, {24, 9150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.value));
    // Lives for one case, so that a port held here does not spoil the next one.
    std::unique_ptr<HeldPort> busy;
    if (c.held != 0) {
      busy = std::make_unique<HeldPort>(c.tcp, c.udp, c.held);
      ASSERT_TRUE(busy->held());
    }
    auto item = [&c](int64_t v) {
      return c.isSigned ? signedItem(c.id, static_cast<int32_t>(v))
                        : unsignedItem(c.id, static_cast<uint32_t>(v));
    };
    // A copy, because the entry may be overwritten below.
    const int64_t old = stored[c.id];
    ASSERT_EQ(0, send(*roles.html, 0, u32(15) + item(c.value)));
    const std::string shown = std::to_string(c.isSigned ? static_cast<int32_t>(c.value) : c.value);
    // The change line is expected even when the value stays the same, as in "[6002] -> [6002]".
    EXPECT_TRUE(roles.unit.log().waitFor(std::string(c.label) + " chg: [" + std::to_string(old) +
                                         "] -> [" + shown + "]"));
    // Another client gets one message either way: the new value when accepted, the old one when
    // refused.
    EXPECT_EQ(u32(15) + item(c.accepted ? c.value : old), nextMessage(*roles.ui));
    if (c.accepted) {
      EXPECT_TRUE(quiet(*roles.html));
      stored[c.id] = c.value;
    } else {
      // The sender hears back just on a refusal, so that it can return to the old value.
      EXPECT_EQ(u32(15) + item(old), nextMessage(*roles.html));
      EXPECT_TRUE(
          roles.unit.log().waitFor(std::string(c.label) + " rejected to " + std::to_string(old)));
    }
    roles.drainAll();
  }
}

TEST(CoreVariables, DeviceNameIsCheckedOnceStorageHasSentItsSet) {
  QN_IN_PRIVATE_NETWORK();
  Roles roles;
  roles.storeInitialSet();
  struct Case {
    std::string requested;
    std::string stored;
  };
  // The space and the slash each become an underscore, 36 characters are cut to 30, and hyphen,
  // dot and underscore pass unchanged.
  const Case cases[] = {
      {"Studio B/2", "Studio_B_2"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz0123"},
      {"studio-3.main_x", "studio-3.main_x"},
  };
  // Storage's own name was not checked, so the first log line still shows it with its slash.
  std::string old = "Studio A/1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    ASSERT_EQ(0, send(*roles.ui, 0, u32(15) + textItem(2, c.requested)));
    EXPECT_EQ(u32(15) + textItem(2, c.stored), nextMessage(*roles.html));
    EXPECT_TRUE(roles.unit.log().waitFor("RVCP name chg: [" + old + "] -> [" + c.requested + "]"));
    if (c.stored != c.requested) {
      EXPECT_EQ(u32(15) + textItem(2, c.stored), nextMessage(*roles.ui));
      EXPECT_TRUE(roles.unit.log().waitFor("RVCP name fixed to [" + c.stored + "]"));
    } else {
      EXPECT_TRUE(quiet(*roles.ui));
    }
    roles.drainAll();
    old = c.stored;
  }

  // A name from the directory server takes the same check.
  ASSERT_EQ(0, send(*roles.telephony, 0, u32(160) + std::string("taken name\0", 11)));
  // Two messages in this order: the variable with the corrected name, then the notice with the
  // name as the server gave it.
  for (QNTudpClient* client :
       {roles.ui.get(), roles.html.get(), roles.storage.get(), roles.shell.get()}) {
    EXPECT_EQ(u32(15) + textItem(2, "taken_name"), nextMessage(*client));
    EXPECT_EQ(0u, nextMessage(*client).find(
                      u32(40) + "Device name already taken!\nTAVIX server assigned a new "
                                "name:\ntaken name"));
  }
  // Telephony sent the name, so its first message is already the notice, with no variable update
  // ahead of it.
  EXPECT_EQ(40u, readU32(nextMessage(*roles.telephony)));
  EXPECT_TRUE(roles.unit.log().waitFor("TAVIX assigns new name: taken name"));
  EXPECT_TRUE(roles.unit.log().waitFor("RVCP name fixed to [taken_name]"));
  EXPECT_EQ(u32(15) + textItem(2, "taken_name"), roles.ask(*roles.shell, u32(16) + u32(2)));
}

TEST(CoreVariables, AnItemTheStoreRefusesStopsTheUpdate) {
  QN_IN_PRIVATE_NETWORK();
  Roles roles;
  roles.storeInitialSet();
  struct Case {
    std::string bad;
    int32_t id;
    int code;
  };
  // A text for a variable that is a number, an unknown type letter, and a block whose count
  // exceeds the bytes behind it. An unknown id alone is no reason to refuse, as id 120 above
  // shows.
  const Case cases[] = {
      {textItem(35, "5060"), 35, -8348},
      {u32(200) + u32('x') + u32(0), 200, -8349},
      {u32(201) + u32('b') + u32(0xFFFFFFFF) + u32(0), 201, -8346},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Differs per case, so the final request proves that this round's item was applied and not an
    // earlier one.
    const std::string before = "applied " + std::to_string(c.id);
    ASSERT_EQ(0, send(*roles.shell, 0, u32(15) + textItem(14, before) + c.bad + signedItem(28, 2)));
    const std::string line =
        std::to_string(c.id) + " has incorrect type, error " + std::to_string(c.code);
    EXPECT_TRUE(roles.unit.log().waitFor("Core-3: " + line));
    // Nobody gets the message, although its first item has been stored.
    for (QNTudpClient* client : roles.all()) EXPECT_TRUE(quiet(*client, 100));
    // The same error goes to the core's standard output as a framed block, which says "Variable"
    // where the log line has its "Core-3:" prefix.
    const std::string block = "\r\n----------------- Core -----------------\r\nVariable " +
                              std::to_string(c.id) + " has incorrect type, error " +
                              std::to_string(c.code) +
                              "\r\n----------------------------------------\r\n\r\n\r\n";
    EXPECT_NE(std::string::npos, roles.unit.output().find(block)) << roles.unit.output();
    // The items before the bad one stay applied, those behind it are not.
    EXPECT_EQ(u32(15) + textItem(14, before) + signedItem(28, 0),
              roles.ask(*roles.shell, u32(16) + u32(14) + u32(28)));
  }
}

}  // namespace
