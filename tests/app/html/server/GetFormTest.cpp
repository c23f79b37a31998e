// The GET form processing: every special field, the number rule, the passwords, the
// coding settings, the time, the MAC address, the commit of each request (messages 15,
// 46 and 171 at a stand-in hub) and the log lines of outside texts.
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/print/QNToutStreamMem.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "WebAppFixture.h"
#include "app/common/CodingProfiles.h"
#include "app/common/QNTvarParport.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/GetForm.h"
#include "support/ClientTypes.h"
#include "support/DatagramCollector.h"
#include "support/StandInHub.h"

namespace qntest {
namespace {

// Sends form queries to the web server and follows each one to its effects: the answer, the
// variables, the messages at the hub and the log lines. The fixture links a real client to a hub
// in the test, so a commit can be read back as messages. form() makes one request, text() reads a
// variable, and sent() and logged() hand over what has arrived since their last call. Because
// those two empty their queues, a test calls them before a step to drop earlier traffic and after
// it to see only that step's effect.
constexpr const char* kSeeOther = "HTTP/1.0 303 See Other\r\n";

// One message at the hub, with its leading code split off.
struct Sent {
  uint32_t code;
  uint16_t destination;
  Bytes body;  // behind the code
};

class GetFormTest : public WebAppTest {
 protected:
  // Brings up the link and points the variables, the server and both logs at the fixture's
  // objects. The final sent() throws away the messages of the start, so a test begins with an
  // empty hub.
  void SetUp() override {
    WebAppTest::SetUp();
    // The connect waits for the hub's side, which this same thread plays in the next step; it
    // therefore runs on a thread of its own, and get() collects its result.
    auto connected = std::async(std::launch::async,
                                [&] { return client_.connect(hub_.address(), 7, 2'000'000); });
    hub_.acceptConnect(2);
    ASSERT_EQ(0, connected.get());
    webVars().setCoreClient(&client_);
    server().setClient(&client_);
    log_.setCollector(collector_.address());
    webVars().log().setOutput(&varsLog_);
    (void)sent();
  }
  void TearDown() override {
    // The variables must let go of client_ and varsLog_, which end with the fixture. The password
    // is put back for later tests, and its changed mark is cleared so that no later commit sends
    // it.
    webVars().setCoreClient(nullptr);
    webVars().log().setOutput(nullptr);
    webVars().assign("PASSWD", kPassword);
    (void)webVars().clearChanged();
    WebAppTest::TearDown();
  }
  // The query goes out as it is, so the caller writes it already percent-encoded.
  Answer form(const std::string& query, const std::string& path = "/system") {
    return ask("GET", path + "?" + query, credentials());
  }
  // The data messages that reached the hub since the last call.
  std::vector<Sent> sent() {
    std::vector<Sent> out;
    // The loop ends once a wait brings no message, so each call costs at least that one wait.
    while (auto p = hub_.receive(50)) {
      // Anything shorter than four bytes has no room for a code and is passed over.
      if (p->payload.size() < 4) continue;
      // The code is stored low byte first: 0F 00 00 00 is 15. The cast keeps a top byte of 0x80 or
      // more from being shifted into the sign bit of an int.
      const uint32_t code = p->payload[0] | p->payload[1] << 8 | p->payload[2] << 16 |
                            static_cast<uint32_t>(p->payload[3]) << 24;
      out.push_back(Sent{code, p->destination, Bytes(p->payload.begin() + 4, p->payload.end())});
    }
    return out;
  }
  // The server's log lines since the last call.
  std::string logged() {
    std::string all, datagram;
    while (collector_.receive(datagram, 20)) all += datagram + "\n";
    return all;
  }
  std::string text(const char* name) { return webVars().textByName(name).text(); }

  StandInHub hub_;
  MyHtmlClient client_{log_};
  DatagramCollector collector_;
  QNToutStreamMem varsLog_;
};

// Reading stops at the first character that is no decimal digit, so 0x10 gives 0, not 16, and a
// text without a number gives 0 too.
TEST(FormNumber, ReadsAsStrtolInBaseTen) {
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {{" 12x", 12}, {"x", 0}, {"-3", -3}, {"+7", 7}, {"", 0}, {"0x10", 0}};
  for (const auto& c : cases) EXPECT_EQ(c.number, formNumber(c.text)) << c.text;
}

// The arguments are the frame length and the requested buffer. A 21-ms frame rules out the step of
// 20, so a request of 0 gives 50, while a 10-ms frame allows 20. A request equal to a step keeps
// it, and 300000 is the top step, which 300001 also gets.
TEST(DecoderBufferStep, FirstStepAboveFrameAndRequest) {
  EXPECT_EQ(500, decoderBufferStep(21, 400));
  EXPECT_EQ(50, decoderBufferStep(21, 0));
  EXPECT_EQ(20, decoderBufferStep(10, 20));
  EXPECT_EQ(300000, decoderBufferStep(21, 300001));
  EXPECT_EQ(300000, decoderBufferStep(21, 300000));
}

TEST_F(GetFormTest, VariablesAndSpecialFields) {
  struct Case {
    const char* query;
    const char* path;
    const char* logLine;  // null: nothing logged
  };
  const Case cases[] = {
      {"DEVNAME=abc", "/system", nullptr},
      {"NOSUCH=1", "/system", "GET: Cannot assign [1] to NOSUCH: Unknown variable"},
      {"ETH0IP=10.0.0", "/network", "GET: Cannot assign [10.0.0] to ETH0IP: Error -1"},
      {"sFOO=1", "/system", "GET: Cannot assign [1] to sFOO: Unknown special variable"},
      {"sPING=10.0.0.1", "/network", nullptr},
      {"sUID=77", "/system", nullptr},
      {"sREBOOT=1", "/system", nullptr},
      {"sPPINPUT3=1&sPPOUTPUT02=1", "/gpio", nullptr},
      {"sPPINPUT03=300", "/gpio",
       "GET: Cannot assign [300] to sPPINPUT03: Unknown special variable"},
      {"sCOMMIT0=1", "/update", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    (void)logged();
    const Answer answer = form(c.query, c.path);
    // Even a refused field is answered by the redirect to its own page; the refusal shows only in
    // the log.
    EXPECT_EQ(0u, answer.header.find(kSeeOther)) << answer.header;
    EXPECT_NE(std::string::npos,
              answer.header.find(std::string("\r\nLocation: ") + c.path + "\r\n"));
    const std::string log = logged();
    if (c.logLine == nullptr) {
      EXPECT_EQ(std::string::npos, log.find("GET: ")) << log;
    } else {
      EXPECT_NE(std::string::npos, log.find(c.logLine)) << log;
    }
  }
  EXPECT_EQ("abc", text("DEVNAME"));
  // The sREBOOT field above came to /system, and only /reboot takes a bank from it.
  EXPECT_EQ(-1, server().rebootBank());
  const auto* inputs = static_cast<const QNTvarParport*>(webVars().findById(QNNsysvar::sPPINPUT));
  const auto* outputs = static_cast<const QNTvarParport*>(webVars().findById(QNNsysvar::sPPOUTPUT));
  // The number in the field's name is the index, with or without a leading zero. The refused 300
  // for input 03 has left the 1 from the case before it.
  EXPECT_EQ(1, inputs->get()[3]);
  EXPECT_EQ(1, outputs->get()[2]);
}

TEST_F(GetFormTest, UpdateFieldAnswersThePageAndRebootTakesItsBankOnlyOnReboot) {
  const Answer page = form("sUPDATE=1");
  EXPECT_EQ(std::string::npos, page.header.find(kSeeOther)) << page.header;
  EXPECT_NE(std::string::npos, page.header.find(" 200 OK\r\n")) << page.header;
  // Bank 1 of the simulated flash holds no software: the reboot goes to the update page.
  const Answer reboot = form("sREBOOT=1", "/reboot");
  EXPECT_NE(std::string::npos, reboot.header.find("\r\nLocation: /update\r\n")) << reboot.header;
  // The bank is remembered although the request was turned away, but the timer that would start
  // the reboot stays off.
  EXPECT_EQ(1, server().rebootBank());
  EXPECT_FALSE(server().rebootTimer().isActive());
}

TEST_F(GetFormTest, Passwords) {
  struct Case {
    const char* query;
    int result;  // passwordResult: 1 answers the page, else a redirect
    const char* password;
  };
  // Five stars in both fields mean no change. Two different texts, or one field alone, answer the
  // page and keep the password. Both %20 and + stand for a space, so the fourth pair is equal, and
  // two empty fields set an empty password.
  const Case cases[] = {
      {"sPASSWD1=*****&sPASSWD2=*****", 0, kPassword},
      {"sPASSWD1=new1&sPASSWD2=new2", 1, kPassword},
      {"sPASSWD1=other", 1, kPassword},
      {"sPASSWD1=n%20w+p&sPASSWD2=n+w%20p", 2, "n w p"},
      {"sPASSWD1=&sPASSWD2=", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Answer answer = form(c.query);
    if (c.result == 1) {
      EXPECT_NE(std::string::npos, answer.header.find(" 200 OK\r\n")) << answer.header;
    } else {
      EXPECT_EQ(0u, answer.header.find(kSeeOther)) << answer.header;
    }
    EXPECT_EQ(c.password, text("PASSWD"));
    // Puts the known password back, so one case's change cannot reach the next.
    webVars().assign("PASSWD", kPassword);
  }
}

TEST_F(GetFormTest, TimeSetting) {
  (void)form("sSETTIME=2024-05-17+10%3A20%3A30");
  EXPECT_STREQ(kTimeSetText, setTimeResult.text());
  const std::vector<Sent> messages = sent();
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(153u, messages[0].code);
  EXPECT_EQ(kStorage, messages[0].destination);
  // The time travels as eight bytes behind the code.
  EXPECT_EQ(8u, messages[0].body.size());
  (void)form("sSETTIME=Time+successfully+set");
  // The success text coming back as a value is not taken as a time; it only clears the result.
  EXPECT_STREQ("", setTimeResult.text());
  (void)form("sSETTIME=soon");
  EXPECT_STREQ("? soon", setTimeResult.text());
  (void)form("sSETTIME=");
  // An empty field leaves the earlier result as it was.
  EXPECT_STREQ("? soon", setTimeResult.text());
  // Covers the three requests since the first: none of them may set the clock.
  EXPECT_TRUE(sent().empty());
}

TEST_F(GetFormTest, MacAddressGoesIntoTheEepromOfUsb0) {
  root_.writeFile("/dev/eeprom/usb0", std::string(256, '\xff'));
  (void)form("sMACADDR=00%3A1A%3A2B%3A3C%3A4D%3A5E", "/mac");
  // The first byte of the address is the lowest of the number, so 00:1A:2B:3C:4D:5E reads
  // backwards here.
  EXPECT_EQ(0x5E4D3C2B1A00u, server().macWritten());
  const std::string eeprom = root_.readFile("/dev/eeprom/usb0");
  ASSERT_EQ(256u, eeprom.size());
  // The address fills bytes 1 to 6, and bytes 0 and 7 keep their FF. The explicit length is needed
  // because the text holds a zero byte.
  EXPECT_EQ(std::string("\xff\x00\x1a\x2b\x3c\x4d\x5e\xff", 8), eeprom.substr(0, 8));
  (void)form("sMACADDR=00.1A.2B", "/mac");
  // Dots instead of colons are refused, and the number falls back to 0.
  EXPECT_EQ(0u, server().macWritten());
}

TEST_F(GetFormTest, CodingSettings) {
  struct Case {
    const char* label;
    const char* query;
    const char* minBr;
    const char* maxBr;
    const char* minBuf;
    const char* maxBuf;
  };
  // The bit rates start at 256 and 256. If the minimum exceeds the maximum, the value that was
  // changed wins: 256 with 128 keeps the old minimum, so both become 128; 192 with 128 has a new
  // minimum, so both become 192. Values outside the mode's range are drawn in, 10 to 80 and 1000
  // to 320.
  const Case cases[] = {
      {"swapped at the current minimum",
       "sPROFILE=0&sENCMODE=4&sMINBR=256&sMAXBR=128&sMINDECBUF=100&sMAXDECBUF=400", "128", "128",
       "100", "500"},
      {"swapped with a new minimum",
       "sPROFILE=0&sENCMODE=4&sMINBR=192&sMAXBR=128&sMINDECBUF=100&sMAXDECBUF=0", "192", "192", "0",
       "50"},
      {"outside the mode's range",
       "sPROFILE=0&sENCMODE=4&sMINBR=10&sMAXBR=1000&sMINDECBUF=20&sMAXDECBUF=400000", "80", "320",
       "20", "300000"},
      {"decoder buffers swapped at the current minimum",
       "sPROFILE=0&sENCMODE=4&sMINBR=96&sMAXBR=128&sMINDECBUF=100&sMAXDECBUF=60", "96", "128", "60",
       "100"},
      {"incomplete", "sPROFILE=0&sENCMODE=4&sMINBR=96&sMINDECBUF=20&sMAXDECBUF=400", "256", "256",
       "100", "500"},
  };
  // Each case starts from the same settings, with the changed marks, the hub and the log emptied,
  // so the counts below belong to its one request.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The current settings: stereo AAC (80 to 320 kbit/s, 21-ms frames), profile 3.
    for (const auto& [name, value] : {std::pair{"TXMODE", "0"},
                                      {"sENCMODE", "4"},
                                      {"sMINBR", "256"},
                                      {"sMAXBR", "256"},
                                      {"sMINDECBUF", "100"},
                                      {"sMAXDECBUF", "500"},
                                      {"sPROFILE", "3"}})
      ASSERT_EQ(1, webVars().assign(name, value)) << name;
    (void)webVars().clearChanged();
    (void)sent();
    (void)logged();
    (void)form(c.query, "/codec");
    EXPECT_EQ(c.minBr, text("sMINBR"));
    EXPECT_EQ(c.maxBr, text("sMAXBR"));
    // The buffers follow the same rule, and the maximum then goes up to a step. With 100 and 60,
    // the old minimum of 100 gives way to 60 and the maximum rises from 60 to 100; with 100 and 0
    // the result is 0 and 50.
    EXPECT_EQ(c.minBuf, text("sMINDECBUF"));
    EXPECT_EQ(c.maxBuf, text("sMAXDECBUF"));
    const bool incomplete = std::string(c.label) == "incomplete";
    EXPECT_EQ(incomplete ? "3" : "0", text("sPROFILE"));
    // One missing field, here sMAXBR, drops the whole set: nothing changes, one log line tells of
    // it and no message goes out.
    EXPECT_EQ(incomplete,
              logged().find("GET: Codec page: Some values not specified!") != std::string::npos);
    EXPECT_EQ(incomplete ? 0u : 1u, sent().size());
  }
}

TEST_F(GetFormTest, ProfileFieldAppliesTheProfile) {
  (void)form("TXMODE=0&sPROFILE=0&sENCMODE=4&sMINBR=96&sMAXBR=128&sMINDECBUF=20&sMAXDECBUF=400",
             "/codec");
  (void)sent();
  // sPROFILE=2 is the entry at index 1; profile numbers on the page run one ahead of the index.
  const CodingProfile* profile = webVars().profiles.at(1);
  ASSERT_NE(nullptr, profile);
  (void)form("sPROFILE=2&sENCMODE=4&sMINBR=96&sMAXBR=128&sMINDECBUF=20&sMAXDECBUF=400", "/codec");
  EXPECT_EQ("2", text("sPROFILE"));
  // The profile's own words win over the sENCMODE and sMAXDECBUF values sent in the same query.
  EXPECT_EQ(std::to_string(profile->word[CodingProfile::kCodecMode]), text("sENCMODE"));
  EXPECT_EQ(std::to_string(profile->word[CodingProfile::kMaxDecoderBuffer]), text("sMAXDECBUF"));
  // The profile's own message, then the commit of the queued variables.
  const std::vector<Sent> messages = sent();
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(15u, messages[0].code);
  EXPECT_EQ(15u, messages[1].code);
}

TEST_F(GetFormTest, CommitSendsOneUpdateAndTheRequestsTheChangesCallFor) {
  (void)form("sUID=1");
  // This field is accepted but changes no variable, so there is nothing to commit.
  EXPECT_TRUE(sent().empty());
  (void)form("WIFIESSID=studio&ETH0IP=10.0.0.7&LOOPMODE=1", "/network");
  std::vector<Sent> messages = sent();
  // Three changed variables share one update, sent first; the network request follows it.
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(15u, messages[0].code);
  EXPECT_EQ(0u, messages[0].destination);
  EXPECT_EQ(46u, messages[1].code);
  EXPECT_EQ(kNetkeeper, messages[1].destination);
  // The request carries one number that depends on which network variables changed: 2 for this
  // set, 3 for the pair below.
  EXPECT_EQ(le32(2), messages[1].body);
  (void)form("ETH1IP=10.1.0.7&UMTSPIN=1234", "/network");
  messages = sent();
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(le32(3), messages[1].body);
  (void)form("TAVIXSERVER=dir.example", "/network");
  messages = sent();
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(15u, messages[0].code);
  // The directory server's name calls for a request to the storage process instead of the network
  // one.
  EXPECT_EQ(171u, messages[1].code);
  EXPECT_EQ(kStorage, messages[1].destination);
  // The same values again change nothing: no message at all.
  (void)form("TAVIXSERVER=dir.example&WIFIESSID=studio", "/network");
  EXPECT_TRUE(sent().empty());
}

TEST_F(GetFormTest, OutsideTextsInLogLinesCannotForgeLines) {
  // The log collector's in-line dump command, behind a line feed of its own.
  const char* command = "Special-dump-to-compressed-file-remote-command%3A%20%2Ftmp%2Flogger2.txt";
  (void)form(std::string("NO%0ASUCH=a%0Ab%00c%0D") + command + "&sX%0A=1");
  const std::string log = logged();
  // In the value, a line feed and a carriage return become a backslash and a letter, and a zero
  // byte becomes a question mark. The name is logged still percent-encoded, so its line feed
  // cannot take effect either.
  EXPECT_NE(
      std::string::npos,
      log.find("GET: Cannot assign [a\\nb?c\\rSpecial-dump-to-compressed-file-remote-command: "
               "/tmp/logger2.txt] to "
               "NO%0ASUCH: Unknown variable"))
      << log;
  const std::string varsLog = varsLog_.c_str();
  EXPECT_NE(std::string::npos, varsLog.find("htmlVars: Cannot assign [a\\nb?c\\rSpecial-dump"))
      << varsLog;
  // The variables write a log of their own, which must hold no raw line feed from the value.
  EXPECT_EQ(std::string::npos, varsLog.find("a\nb")) << varsLog;
  (void)form("ETH0IP=" + std::string(300, '9'), "/network");
  const std::string longLine = logged();
  // A logged value is cut at 200 characters: 200 nines closed by the bracket must be there, and
  // 201 in a row must not.
  EXPECT_NE(std::string::npos, longLine.find("[" + std::string(200, '9') + "] to ETH0IP"));
  EXPECT_EQ(std::string::npos, longLine.find(std::string(201, '9')));
}

}  // namespace
}  // namespace qntest
