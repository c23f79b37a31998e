// The web process's core-link client over its message table: statistics, call events,
// notices, user information, the WiFi order, bank lines and cut entries.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/time/QNTti64.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "html/client/MyHtmlClient.h"
#include "html/vars/HVmanager.h"

namespace {

HVmanager& vars() {
  static HVmanager manager;
  return manager;
}

class MyHtmlClientTest : public ::testing::Test {
 protected:
  MyHtmlClientTest() : log_("HTML"), client_(log_) {
    client_.setVars(&vars());
    client_.setClock([this] { return now_; });
  }
  // A message of code with its cursor at the code, as the client receives it.
  QNTudpcommMsg& start(uint32_t code) {
    message_.setLength(0);
    message_.putU32(code);
    return message_;
  }
  void deliver(int64_t tick = 1'000'000) {
    message_.setLength(message_.length());  // the cursor back at the code
    client_.dispatch(message_, tick);
  }
  std::string lastInfo() const {
    const std::string line = client_.userInfos.back().text.text();
    return line.substr(20);  // after "YYYY-MM-DD hh:mm:ss "
  }
  IPClogger log_;
  QNTti64 now_{};
  MyHtmlClient client_;
  QNTudpcommMsg message_{8, 4000};
};

TEST_F(MyHtmlClientTest, StatisticsKeepTheirBitRates) {
  start(ipd_codec_modeStatus).putU32(3).putU32(48000).putU32(2).putU32(128000);
  deliver();
  QNTudpcommMsg& q = start(ipd_tel_qualityData);
  for (uint32_t v : {9u, 1u, 2u, 3u, 4u, 5u, 777u, 6u}) q.putU32(v);
  deliver(5);
  EXPECT_EQ(128000, vars().xmtStats.stats.aux);
  EXPECT_EQ(1, vars().xmtStats.stats.lost);
  EXPECT_EQ(3u, vars().xmtStats.codec);
  QNTudpcommMsg& r = start(ipd_codec_qualityData);
  for (uint32_t v : {9u, 1u, 2u, 3u, 4u, 5u, 777u, 6u, 64000u}) r.putU32(v);
  deliver(7);
  EXPECT_EQ(64000, vars().rcvStats.stats.aux);
  EXPECT_EQ(7, vars().rcvStats.stats.time);
}

struct CallCase {
  uint32_t state;
  uint32_t cause;
  const char* peer;  // null: no name in the body
  const char* line;  // null: no line added
  const char* status;
};

TEST_F(MyHtmlClientTest, CallEventsGiveTheirLinesAndStatus) {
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
    vars().connectTick = 0;
    const size_t before = client_.userInfos.size();
    QNTudpcommMsg& m = start(ipd_core_call).putU32(c.state).putU32(1).putU32(c.cause);
    if (c.peer != nullptr) m.putString(c.peer);
    deliver();
    if (c.line == nullptr) {
      EXPECT_EQ(before, client_.userInfos.size()) << c.state;
      continue;
    }
    EXPECT_EQ(c.line, lastInfo()) << c.state;
    EXPECT_STREQ(c.status, vars().callStatus.text()) << c.state;
  }
  start(ipd_core_call).putU32(11).putU32(1).putU32(16);
  deliver(1'000'000);
  start(ipd_core_call).putU32(12).putU32(1).putU32(10);
  deliver(43'500'000);
  EXPECT_EQ("Idle, call duration 42 sec", lastInfo());
  EXPECT_EQ(1, vars().callIdle);
}

TEST_F(MyHtmlClientTest, NoticesAreFlatEscapedAndAtMostAHundred) {
  start(ipd_core_notice).putString("").putU32(0).putU64(0);
  deliver();
  EXPECT_TRUE(client_.notices.empty());
  for (int i = 0; i < 101; ++i) {
    start(ipd_core_notice)
        .putString(("n" + std::to_string(i) + "\na<b").c_str())
        .putU32(0)
        .putU64(0);
    deliver();
  }
  ASSERT_EQ(100u, client_.notices.size());
  const std::string first = client_.notices.front().text();
  EXPECT_NE(std::string::npos, first.find(" n1 a&lt;b")) << first;
}

// The hub's protocol number names the call; one without a name is told as its number.
TEST_F(MyHtmlClientTest, AnOutgoingCallOfAnUnknownProtocolIsToldByNumber) {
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
    client_.notices.clear();
    start(ipd_core_notice).putString("x").putU32(0).putU64(c.stamp);
    deliver();
    ASSERT_EQ(1u, client_.notices.size());
    const std::string line = client_.notices.front().text();
    EXPECT_EQ(0u, line.find(c.start)) << line;
    EXPECT_EQ(line.size() - 2, line.rfind(" x")) << line;
  }
}

TEST_F(MyHtmlClientTest, UserInformationOlderThanAnHourGoesWhenALineIsAdded) {
  EXPECT_EQ("Orvane started up.", lastInfo());
  client_.userInfos.clear();
  now_.t = 1'000'000'000;
  client_.addUserInfo("first");
  now_.t += 3'600'000'000LL;
  client_.addUserInfo("second");
  EXPECT_EQ(2u, client_.userInfos.size());  // exactly an hour old: kept
  now_.t += 1;
  client_.addUserInfo("third");
  ASSERT_EQ(2u, client_.userInfos.size());
  EXPECT_EQ("second", std::string(client_.userInfos.front().text.text()).substr(20));
}

TEST_F(MyHtmlClientTest, WifiListHighestFirstEqualLevelsInArrivalOrder) {
  QNTudpcommMsg& m = start(ipd_net_wifiScan);
  m.putString("low").putI16(10).putU32(0);
  m.putString("a").putI16(50).putU32(1);
  m.putString("b").putI16(50).putU32(2);
  m.putString("top").putI16(80).putU32(3);
  m.putString("cut");  // no level and encryption: not added
  deliver();
  ASSERT_EQ(4u, client_.wifiList.size());
  const char* order[] = {"top", "a", "b", "low"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(order[i], client_.wifiList[i].ssid.text());
}

TEST_F(MyHtmlClientTest, PortSerialAndInputStatus) {
  start(ipd_hw_ppStatus).putU32(5).putU32(9);
  deliver();
  EXPECT_EQ(5u, client_.ppOutputs);
  EXPECT_EQ(9u, client_.ppInputs);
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
  QNTudpcommMsg& m = start(ipd_tel_peerStatus);
  m.putString("peer");
  m.putBlock("grp", 3);  // no NUL: the list ends here
  deliver();
  EXPECT_EQ(1, vars().peersDirty);
  start(ipd_tel_groupList).putBlock("abc", 3);
  deliver();
  start(179).putU32(1);
  deliver();
  start(5).putU32(1);
  deliver();
}

TEST(SafeLogText, ControlCharactersReplacedAndLengthCut) {
  EXPECT_EQ("a?b?c", safeLogText("a\nb\x1b"
                                 "c"));
  EXPECT_EQ(kMaxLoggedText, safeLogText(std::string(500, 'x').c_str()).size());
  EXPECT_EQ("", safeLogText(nullptr));
}

}  // namespace
