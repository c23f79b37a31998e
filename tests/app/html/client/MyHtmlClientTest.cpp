// The web process's core-link client over its message table: statistics, call events,
// notices, user information, the WiFi order, bank lines and cut entries.
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/time/QNTti64.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "html/client/ClientHost.h"
#include "html/client/MyHtmlClient.h"
#include "html/vars/HVmanager.h"
#include "support/DatagramCollector.h"
#include "support/UnitRoot.h"

namespace {

// One manager serves the whole process, built at the first call. What a test leaves in it (connect
// tick, SIP status, statistics) is still there for the next one, so tests that depend on a
// starting value set it themselves.
HVmanager& vars() {
  static HVmanager manager;
  return manager;
}

// Messages are built with start() and handed over with deliver(); the results are then read from
// the client's public fields or from vars(). The client is new for each test, the manager behind
// vars() is not.
class MyHtmlClientTest : public ::testing::Test {
 protected:
  // log_ is declared before client_ because the client is constructed from it. The clock lambda
  // reads now_ at each call, so a test moves the client's time by changing now_.t.
  MyHtmlClientTest() : log_("HTML"), client_(log_) {
    client_.setVars(&vars());
    client_.setClock([this] { return now_; });
  }
  // A message of code with its cursor at the code, as the client receives it.
  QNTudpcommMsg& start(uint32_t code) {
    // The same buffer serves each message, so a reference kept from an earlier start() now names
    // the new message.
    message_.setLength(0);
    message_.putU32(code);
    return message_;
  }
  // The tick counts microseconds: the call test connects at 1'000'000, goes idle at 43'500'000 and
  // gets 42 seconds.
  void deliver(int64_t tick = 1'000'000) {
    message_.setLength(message_.length());  // the cursor back at the code
    client_.dispatch(message_, tick);
  }
  // Needs at least one user information line, since back() on an empty list is undefined. The
  // stamp has 19 characters and a space follows, so the text begins at 20.
  std::string lastInfo() const {
    const std::string line = client_.userInfos.back().text.text();
    return line.substr(20);  // after "YYYY-MM-DD hh:mm:ss "
  }
  IPClogger log_;
  QNTti64 now_{};
  MyHtmlClient client_;
  QNTudpcommMsg message_{8, 4000};
};

// The transmit quality message has no bit rate of its own, so the one from the mode message must
// survive it. The receive quality message brings its bit rate as a ninth value.
TEST_F(MyHtmlClientTest, StatisticsKeepTheirBitRates) {
  start(ipd_codec_modeStatus).putU32(3).putU32(48000).putU32(2).putU32(128000);
  deliver();
  QNTudpcommMsg& q = start(ipd_tel_qualityData);
  // Eight values: the second one, 1, is the lost count. aux must still be the 128000 set by the
  // mode message.
  for (uint32_t v : {9u, 1u, 2u, 3u, 4u, 5u, 777u, 6u}) q.putU32(v);
  deliver(5);
  EXPECT_EQ(128000, vars().xmtStats.stats.aux);
  EXPECT_EQ(1, vars().xmtStats.stats.lost);
  EXPECT_EQ(3u, vars().xmtStats.codec);
  QNTudpcommMsg& r = start(ipd_codec_qualityData);
  for (uint32_t v : {9u, 1u, 2u, 3u, 4u, 5u, 777u, 6u, 64000u}) r.putU32(v);
  deliver(7);
  EXPECT_EQ(64000, vars().rcvStats.stats.aux);
  // The time comes from the tick given to deliver(), here 7, and not from the message body.
  EXPECT_EQ(7, vars().rcvStats.stats.time);
}

// One call event with the texts it must give. When line is null the status is not compared either,
// because the loop goes on to the next case first.
struct CallCase {
  uint32_t state;
  uint32_t cause;
  const char* peer;  // null: no name in the body
  const char* line;  // null: no line added
  const char* status;
};

TEST_F(MyHtmlClientTest, CallEventsGiveTheirLinesAndStatus) {
  // States 13 and 14 share their line and differ in the status. For states 11 and 12 the cause
  // picks the wording: 11 with cause 3 adds the server remark, 12 with cause 4 adds the reason and
  // 12 with cause 10 stays plain.
  const CallCase cases[] = {
      {4, 0, "studio", "Outgoing RVCP call to studio", "Outgoing call"},
      {13, 0, "desk", "Ringing call from desk", "Ringing call"},
      {14, 0, "desk", "Ringing call from desk", "Autoanswering call"},
      {11, 16, nullptr, "Connected", "Connected"},
      {11, 3, nullptr, "Connected (thru server)", "Connected (thru server)"},
      {12, 10, nullptr, "Idle", "Not connected"},
      {12, 4, nullptr, "Idle: The Tavix you are trying to reach is on another call",
       "Not connected: The Tavix you are trying to reach is on another call"},
      {7, 0, nullptr, nullptr, nullptr},
  };
  for (const CallCase& c : cases) {
    // A connected case stores its tick in the shared manager. Left there, it would make the next
    // idle line end in a call duration, and the plain "Idle" would not match.
    vars().connectTick = 0;
    const size_t before = client_.userInfos.size();
    QNTudpcommMsg& m = start(ipd_core_call).putU32(c.state).putU32(1).putU32(c.cause);
    // Without a peer the message ends after the cause, so these cases also show that the client
    // accepts a body with no name.
    if (c.peer != nullptr) m.putString(c.peer);
    deliver();
    if (c.line == nullptr) {
      EXPECT_EQ(before, client_.userInfos.size()) << c.state;
      continue;
    }
    EXPECT_EQ(c.line, lastInfo()) << c.state;
    EXPECT_STREQ(c.status, vars().callStatus.text()) << c.state;
  }
  // A connection and its end at different ticks: 43'500'000 - 1'000'000 is 42.5 seconds, and the
  // fraction is dropped, giving 42.
  start(ipd_core_call).putU32(11).putU32(1).putU32(16);
  deliver(1'000'000);
  start(ipd_core_call).putU32(12).putU32(1).putU32(10);
  deliver(43'500'000);
  EXPECT_EQ("Idle, call duration 42 sec", lastInfo());
  EXPECT_EQ(1, vars().callIdle);
}

// The parts above the core link as the client meets them: what it hands on, in order.
class RecordingHost : public ClientHost {
 public:
  void forwardToApplet(const QNTudpcommMsg& message) override {
    // The message is const and reading moves a cursor, so the code is read from a copy. The copy
    // is constructed with the same sizes as the fixture's message.
    QNTudpcommMsg copy(8, 4000);
    copy.copyPayload(message);
    uint32_t code = 0;
    (void)copy.getU32(code);
    calls.push_back("applet " + std::to_string(code));
  }
  void setAppletMeterBlock(const void*) override { calls.push_back("meters"); }
  void configReady(const char* file, uint32_t operation) override {
    calls.push_back(std::string("config ") + file + " " + std::to_string(operation));
  }
  // All three callbacks write to this one list, so the order between different callbacks can be
  // checked too.
  std::vector<std::string> calls;
};

TEST_F(MyHtmlClientTest, EveryMessageGoesToTheAppletAndAConfigurationToTheServer) {
  RecordingHost host;
  client_.setHost(&host);
  start(ipd_stor_configTransfer).putString("/tmp/set.xml").putU32(2);
  deliver();
  start(ipd_core_call).putU32(11).putU32(1).putU32(16);
  deliver();
  // The configuration message gives two entries, the relay first and then the file with its
  // operation; the call event gives the relay alone. Comparing the whole list also proves that no
  // meter block was set.
  const std::vector<std::string> expected = {"applet 172", "config /tmp/set.xml 2", "applet 39"};
  EXPECT_EQ(expected, host.calls);
  // The client read the call status after the relay had the message.
  EXPECT_EQ("Connected", lastInfo());
  // The client is a fixture member and outlives this local host, so the pointer must be taken back
  // before the test returns. The delivery that follows shows that the client works without a host.
  client_.setHost(nullptr);
  start(ipd_stor_configTransfer).putString("/tmp/other.xml").putU32(2);
  deliver();
  EXPECT_EQ(expected, host.calls);
}

TEST_F(MyHtmlClientTest, NoticesAreFlatEscapedAndAtMostAHundred) {
  start(ipd_core_notice).putString("").putU32(0).putU64(0);
  deliver();
  EXPECT_TRUE(client_.notices.empty());
  // 101 notices, n0 to n100, are one more than the list keeps. The oldest, n0, is dropped, so n1
  // must be at the front.
  for (int i = 0; i < 101; ++i) {
    start(ipd_core_notice)
        .putString(("n" + std::to_string(i) + "\na<b").c_str())
        .putU32(0)
        .putU64(0);
    deliver();
  }
  ASSERT_EQ(100u, client_.notices.size());
  const std::string first = client_.notices.front().text();
  // The line feed in the name has become a space and the "<" its HTML entity, so a notice stays
  // one line and cannot open a tag.
  EXPECT_NE(std::string::npos, first.find(" n1 a&lt;b")) << first;
}

// The hub's protocol number names the call; one without a name is told as its number.
TEST_F(MyHtmlClientTest, AnOutgoingCallOfAnUnknownProtocolIsToldByNumber) {
  // The second value is the protocol. The value 1 used in the cases above reads as RVCP; 99 has no
  // name and appears as digits.
  start(ipd_core_call).putU32(4).putU32(99).putU32(0).putString("studio");
  deliver();
  EXPECT_EQ("Outgoing 99 call to studio", lastInfo());
}

// The notice's stamp is the sender's: any value gives a line, none overflows the date.
TEST_F(MyHtmlClientTest, NoticeStampsOfAnyValueGiveALine) {
  struct Case {
    uint64_t stamp;
    const char* start;
  };
  // Stamps are microseconds from the start of 1601, read as signed: 0 is that instant, and
  // UINT64_MAX becomes -1, which falls in the last second of 1600. In the same way kUs1970 - 1
  // falls in the last second of 1969.
  const Case cases[] = {
      {static_cast<uint64_t>(QNTti64::kUs1970), "1970-01-01 00:00:00 "},
      {static_cast<uint64_t>(QNTti64::kUs1970 - 1), "1969-12-31 23:59:59 "},
      {0, "1601-01-01 00:00:00 "},
      {static_cast<uint64_t>(INT64_MIN), ""},
      {static_cast<uint64_t>(INT64_MAX), ""},
      {UINT64_MAX, "1600-12-31 23:59:59 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    // Emptying the list makes the size check and front() refer to this case's notice.
    client_.notices.clear();
    start(ipd_core_notice).putString("x").putU32(0).putU64(c.stamp);
    deliver();
    ASSERT_EQ(1u, client_.notices.size());
    const std::string line = client_.notices.front().text();
    EXPECT_EQ(0u, line.find(c.start)) << line;
    // Whatever the date part looks like, the line must end in a space and the text; those two
    // characters begin at size - 2.
    EXPECT_EQ(line.size() - 2, line.rfind(" x")) << line;
  }
}

TEST_F(MyHtmlClientTest, UserInformationOlderThanAnHourGoesWhenALineIsAdded) {
  EXPECT_EQ("Orvane started up.", lastInfo());
  // The start-up line is removed so that the counts below cover just the lines stamped by the
  // test's clock.
  client_.userInfos.clear();
  now_.t = 1'000'000'000;
  client_.addUserInfo("first");
  now_.t += 3'600'000'000LL;
  client_.addUserInfo("second");
  EXPECT_EQ(2u, client_.userInfos.size());  // exactly an hour old: kept
  // One microsecond more makes "first" older than an hour, 3'600'000'001 against the limit of
  // 3'600'000'000. Adding "third" then removes it, while "second" is 1 microsecond old and stays.
  now_.t += 1;
  client_.addUserInfo("third");
  ASSERT_EQ(2u, client_.userInfos.size());
  EXPECT_EQ("second", std::string(client_.userInfos.front().text.text()).substr(20));
}

TEST_F(MyHtmlClientTest, WifiListHighestFirstEqualLevelsInArrivalOrder) {
  // Each entry is a name, a 16-bit level and an encryption value, with no count in front. "a" and
  // "b" share level 50, so a sort that does not keep arrival order could swap them.
  QNTudpcommMsg& m = start(ipd_net_wifiScan);
  m.putString("low").putI16(10).putU32(0);
  m.putString("a").putI16(50).putU32(1);
  m.putString("b").putI16(50).putU32(2);
  m.putString("top").putI16(80).putU32(3);
  m.putString("cut");  // no level and encryption: not added
  deliver();
  // The cut entry is left out without losing the four complete ones before it.
  ASSERT_EQ(4u, client_.wifiList.size());
  const char* order[] = {"top", "a", "b", "low"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(order[i], client_.wifiList[i].ssid.text());
}

TEST_F(MyHtmlClientTest, PortSerialAndInputStatus) {
  // Outputs come first in the message, inputs second.
  start(ipd_hw_ppStatus).putU32(5).putU32(9);
  deliver();
  EXPECT_EQ(5u, client_.ppOutputs);
  EXPECT_EQ(9u, client_.ppInputs);
  // The first value selects the text: 4 gives "Not installed" without the port, 5 puts the port's
  // name in front of "installed".
  start(ipd_rs232_control).putU32(4).putI32(0).putString("ttyS1");
  deliver();
  EXPECT_STREQ("Not installed", client_.rs232Text.text());
  start(ipd_rs232_control).putU32(5).putI32(0).putString("ttyS1");
  deliver();
  EXPECT_STREQ("ttyS1 installed", client_.rs232Text.text());
  start(ipd_codec_clockSync).putU32(3);
  deliver();
  EXPECT_EQ(3u, client_.inputState);
}

TEST_F(MyHtmlClientTest, BankTextWithoutLayoutIsUnknown) {
  EXPECT_EQ("  Primary  : unknown\n  Secondary: unknown\n  Current  : unknown\n",
            client_.bankText());
}

TEST_F(MyHtmlClientTest, CutPeerStatusAndUnknownCodesAreHarmless) {
  // The first entry breaks off inside its group name. The peer list must still be marked as
  // changed.
  QNTudpcommMsg& m = start(ipd_tel_peerStatus);
  m.putString("peer");
  m.putBlock("grp", 3);  // no NUL: the list ends here
  deliver();
  EXPECT_EQ(1, vars().peersDirty);
  // From here on nothing is compared: the test passes if each delivery returns.
  start(ipd_tel_groupList).putBlock("abc", 3);
  deliver();
  start(179).putU32(1);
  deliver();
  start(5).putU32(1);
  deliver();
}

// A peer status whose entries are refused: one line for the message with their count,
// the first one's name escaped, so a name cannot start a line of its own.
TEST_F(MyHtmlClientTest, RefusedPeerStatusEntriesMakeOneEscapedLine) {
  QNToutStreamMem out;
  // The manager outlives the local stream, so its former output is kept here and put back before
  // the stream goes. The text is copied first and compared after that, so a failing comparison
  // cannot leave the log redirected.
  QNTout* const before = vars().log().output();
  vars().log().setOutput(&out);
  QNTudpcommMsg& m = start(ipd_tel_peerStatus);
  // An entry is a name, a group and a status byte. All three entries are refused, but the line
  // names the first one and gives the total.
  m.putString("x\n2026-12-27 10:00:00.000 Core-1: forged\x1b[2J").putString("public").putU8(1);
  m.putString("nobody").putString("south").putU8(0);
  m.putString("").putString("").putU8(0);
  deliver(50'000'000'000);
  const std::string logged = out.c_str();
  vars().log().setOutput(before);
  EXPECT_EQ(
      "htmlVars: updatePeerStatus(): Error -198 with x\\n2026-12-27 10:00:00.000 Core-1: "
      "forged\\x1b[2J@public, status 1 (3 entries refused)\n",
      logged);
}

TEST(SafeLogText, ControlCharactersEscapedAndLengthCut) {
  // The literal is in two pieces because a hex escape takes every hex digit that follows; in one
  // piece the "c" would join \x1b. The backslash of the input is doubled, so it cannot be taken
  // for the start of an escape.
  EXPECT_EQ("a\\nb\\x1bc\\\\d", safeLogText("a\nb\x1b"
                                            "c\\d"));
  // An input of 500 characters comes back at exactly the limit, not merely below it.
  EXPECT_EQ(kMaxLoggedText, safeLogText(std::string(500, 'x').c_str()).size());
  EXPECT_EQ("", safeLogText(nullptr));
}

// The messages of wire_messages.py, written with python3's struct from their bodies.
const std::map<std::string, std::string>& wireMessages() {
  // The script runs once, at the first call, and later calls share its result.
  static const std::map<std::string, std::string> messages = [] {
    std::map<std::string, std::string> out;
    int status = -1;
    std::istringstream lines(qntest::commandOutput(
        {"python3", QN_SOURCE_DIR "/tests/app/html/client/wire_messages.py"}, &status));
    std::string name, hex;
    // The script prints pairs of a name and the message in hex, separated by white space. Two
    // digits make one byte, so "2c01" becomes 0x2c and 0x01.
    while (lines >> name >> hex) {
      std::string bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      out[name] = bytes;
    }
    return out;
  }();
  return messages;
}

// Feeds the client bytes that the project's own put functions did not write. A mistake made alike
// in writing and reading would cancel out in the tests above, but shows here.
class WireTableTest : public MyHtmlClientTest {
 protected:
  // Members are built before the constructor's body runs, so the collector already has an address
  // to give to the log.
  WireTableTest() { log_.setCollector(collector_.address()); }
  void deliverWire(const std::string& name, int64_t tick = 2'000'000) {
    const auto found = wireMessages().find(name);
    // This assertion leaves just this helper. The caller goes on, and its checks then see the
    // state before the message.
    ASSERT_NE(wireMessages().end(), found) << name;
    // The script's bytes include the message code, so the buffer starts empty and start() is not
    // used. deliver() then puts the cursor at that code.
    message_.setLength(0);
    message_.putBlock(found->second.data(), static_cast<int>(found->second.size()));
    deliver(tick);
  }
  // The log lines that reached the collector since the last call.
  std::string logged() {
    // Reads until one wait brings nothing, so a call also empties the queue for the next one.
    std::string all, datagram;
    while (collector_.receive(datagram, 20)) all += datagram + "\n";
    return all;
  }
  qntest::DatagramCollector collector_;
};

TEST_F(WireTableTest, EveryRowOfTheTableFromIndependentlyWrittenMessages) {
  // name is the key in wireMessages(); check gets the log lines that this message caused.
  struct Row {
    const char* name;
    std::function<void(const std::string& log)> check;
  };
  // The order matters, because one client and one manager go through all rows. txQuality expects
  // the bit rate left by txMode, and callIdleBusy needs the connection made by callConnected.
  const Row rows[] = {
      {"registered",
       [this](const std::string& log) {
         // Addresses are held with the first octet on top: C0 A8 01 01 is 192.168.1.1. The name is
         // stored with its line feed, which is escaped in the log.
         EXPECT_EQ(0xC0A80101u, client_.regServerIp);
         EXPECT_STREQ("dir\nsrv", client_.regServerName.text());
         EXPECT_NE(std::string::npos,
                   log.find("Registered: own public IP = 10.0.0.5:5060, server = 192.168.1.1 "
                            "(dir\\nsrv)"))
             << log;
       }},
      {"interfaces",
       [this](const std::string&) {
         const IfcStatus& lan = client_.ifcStatus[0];
         EXPECT_EQ(0xC0A80005u, lan.address);
         EXPECT_EQ(0xC0A80001u, lan.gateway);
         EXPECT_EQ(0xA1B2C3D4E5F6u, lan.mac);
         EXPECT_EQ(1, lan.dhcp);
         // configured and present are separate: this interface is configured although it is not
         // present.
         const IfcStatus& wan = client_.ifcStatus[1];
         EXPECT_EQ(0xFF000000u, wan.netmask);
         EXPECT_EQ(1, wan.configured);
         EXPECT_EQ(0, wan.present);
         EXPECT_EQ(0u, client_.ifcStatus[2].address);
         EXPECT_EQ(0x0B000002u, client_.ifcStatus[3].gateway);
         EXPECT_EQ(0, client_.ifcStatus[3].configured);
       }},
      {"sipStatus",
       [this](const std::string& log) {
         EXPECT_EQ(2u, vars().sipStatus);
         EXPECT_NE(std::string::npos, log.find("SIP status change: 0 -> 2")) << log;
         // The same status again: no line, but the time of the last status moves.
         vars().sipStatusTime = QNTti64{};
         deliverWire("sipStatus");
         // The first status line was already taken from the queue as the argument of this check,
         // so a line found here could come only from the second delivery.
         EXPECT_EQ(std::string::npos, logged().find("SIP status change"));
         EXPECT_NE(0, vars().sipStatusTime.t);
       }},
      {"configTransfer",
       [](const std::string& log) {
         EXPECT_NE(std::string::npos,
                   log.find("XML-config file /tmp/cfg\\x1b.xml, typ 3 ready for return"))
             << log;
       }},
      {"aesInfo",
       [this](const std::string&) {
         EXPECT_EQ(1, client_.aesInfo.lock);
         EXPECT_EQ(48000u, client_.aesInfo.sampleRate);
         EXPECT_EQ(2u, client_.aesInfo.rateIndex);
         EXPECT_EQ(7u, client_.aesInfo.lockChanges);
       }},
      {"txMode",
       [](const std::string&) {
         EXPECT_EQ(4u, vars().xmtStats.codec);
         EXPECT_EQ(48000u, vars().xmtStats.sampleRate);
         EXPECT_EQ(2u, vars().xmtStats.channels);
         EXPECT_EQ(192000, vars().xmtStats.stats.aux);
       }},
      {"rxMode",
       [](const std::string&) {
         EXPECT_EQ(5u, vars().rcvStats.codec);
         EXPECT_EQ(32000u, vars().rcvStats.sampleRate);
         EXPECT_EQ(1u, vars().rcvStats.channels);
       }},
      {"txQuality",
       [](const std::string&) {
         EXPECT_EQ(11, vars().xmtStats.stats.lost);
         EXPECT_EQ(15, vars().xmtStats.stats.frames);
         EXPECT_EQ(192000, vars().xmtStats.stats.aux);  // the bit rate of message 28 stays
         EXPECT_EQ(2'000'000, vars().xmtStats.stats.time);
       }},
      {"rxQuality",
       [](const std::string&) {
         EXPECT_EQ(21, vars().rcvStats.stats.lost);
         EXPECT_EQ(25, vars().rcvStats.stats.frames);
         EXPECT_EQ(64000, vars().rcvStats.stats.aux);  // the ninth value
       }},
      {"ppStatus",
       [this](const std::string&) {
         EXPECT_EQ(0x0Fu, client_.ppOutputs);
         EXPECT_EQ(0xA0u, client_.ppInputs);
       }},
      {"serialInstalled",
       [this](const std::string&) { EXPECT_STREQ("ttyUSB0 installed", client_.rs232Text.text()); }},
      {"clockSync", [this](const std::string&) { EXPECT_EQ(2u, client_.inputState); }},
      {"notice",
       [this](const std::string&) {
         ASSERT_FALSE(client_.notices.empty());
         EXPECT_STREQ("2020-01-01 00:00:00 line one line &lt;two&gt;",
                      client_.notices.back().text());
       }},
      {"callIncoming",
       [this](const std::string&) {
         // The information line is escaped for HTML, while callPeer keeps the name as it was
         // received.
         EXPECT_EQ("Ringing call from desk&lt;1&gt;", lastInfo());
         EXPECT_STREQ("Ringing call", vars().callStatus.text());
         EXPECT_STREQ("desk<1>", vars().callPeer.text());
       }},
      {"callConnected",
       [this](const std::string&) {
         EXPECT_EQ("Connected", lastInfo());
         EXPECT_EQ(2'000'000u, vars().connectTick);
       }},
      {"callIdleBusy",
       [this](const std::string&) {
         // Both call messages use the default tick of 2'000'000, so the duration is 0 seconds. It
         // is still told, because the connect tick itself was not zero.
         EXPECT_EQ(
             "Idle: The Tavix you are trying to reach is on another call, call duration 0 sec",
             lastInfo());
         EXPECT_STREQ("Not connected: The Tavix you are trying to reach is on another call",
                      vars().callStatus.text());
         EXPECT_EQ(0u, vars().connectTick);
       }},
      {"callThruServer",
       [this](const std::string&) { EXPECT_EQ("Connected (thru server)", lastInfo()); }},
      {"groupsCut", [](const std::string&) {}},
      {"wifi",
       [this](const std::string&) {
         ASSERT_EQ(2u, client_.wifiList.size());
         EXPECT_STREQ("two", client_.wifiList[0].ssid.text());
         EXPECT_STREQ("one", client_.wifiList[1].ssid.text());
       }},
  };
  // If the script gave nothing, the test stops here with one failure instead of failing at each
  // row.
  ASSERT_FALSE(wireMessages().empty());
  // The sipStatus row expects a change from 0 to 2, and an earlier test may have left another
  // status in the shared manager.
  vars().setSipStatus(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    (void)logged();
    // The queue was emptied just before, so lines from setSipStatus or an earlier row cannot reach
    // this row's check.
    deliverWire(row.name);
    row.check(logged());
  }
}

}  // namespace
