// The call engine's reports to its host: each notification number to its one core
// message, its destination process and its log lines; the items unpacked by python3's
// struct module ('<', no padding) as a reader on another process would.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "app/common/IPClogger.h"
#include "app/telephony/directory/HostNotification.h"
#include "app/telephony/frame/MyTelephony.h"
#include "support/UnitRoot.h"
#include "tests/app/telephony/TelephonyUnit.h"

namespace {

// Feeds numbered notifications to a telephony host whose core send is overridden, then checks what
// would have left. CapturingHost keeps a message as one Sent, the destination and a copy of the
// payload, next to the log line current at that moment, and answers with the result the test has
// set. SetUp empties these captures, restores the result 10 and writes the marker "-" to the log,
// so a test can tell its own messages and lines from earlier ones. The payloads are unpacked in
// python, apart from the sending code.
struct Sent {
  int destination;
  std::string payload;
};

class CapturingHost : public MyTelephony {
 public:
  using MyTelephony::MyTelephony;
  std::vector<Sent> sent;
  std::vector<std::string> lines;
  int result = 10;

 protected:
  // Takes the place of the real send, so nothing leaves the process. The log line is read here,
  // before the result goes back, so lines[i] belongs to sent[i] and cannot hold what the caller
  // logs after a failed send.
  int sendCoreMessage(QNTudpcommMsg& msg, int destination) override {
    lines.push_back(lastText());
    sent.push_back(
        {destination, std::string(reinterpret_cast<const char*>(msg.payload()), msg.length())});
    return result;
  }

 public:
  // Cuts the line ends and the text up to the first ": ". Later colons stay, so "Codec of other
  // peer: G.722" survives whole once the part before it is gone. A line without ": " comes back as
  // it is.
  std::string lastText() {
    std::string s(log().lastLine().cstr());
    while (!s.empty() && s.back() == '\n') s.pop_back();
    const size_t colon = s.find(": ");
    return colon == std::string::npos ? s : s.substr(colon + 2);
  }
};

std::string hex(const std::string& bytes) { return qntest::hexText(bytes.data(), bytes.size()); }

// Copies the bytes in the machine's own order, so the result is little-endian only on a
// little-endian machine, as the '<' formats expect.
std::string le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The order of the members matters: host is built from log and link, so both must be declared
// before it and are destroyed after it.
struct Frame {
  IPClogger log{"Telephony"};
  TelephonyLoggerClient link;
  CapturingHost host{log, link};
};

class HostNotifications : public qntest::SuiteFrameTest<Frame> {
 protected:
  void SetUp() override {
    host.sent.clear();
    host.lines.clear();
    host.result = 10;
    log.setLogMode(0);
    // A marker as the newest log line: while lastText() still gives "-", nothing has been logged
    // since.
    log << QNmLock << "-" << QNmEnd;
  }
  // Empty data goes as a null pointer with length 0. The record points into the caller's string,
  // which lives until the call returns.
  int notify(int32_t number, const std::string& data, uint32_t ip = 0, uint32_t port = 0) {
    HostNotification n;
    n.number = number;
    n.data = data.empty() ? nullptr : data.data();
    n.length = static_cast<int32_t>(data.size());
    n.ip = ip;
    n.port = port;
    return host.notifyHost(n);
  }
  IPClogger& log = frame->log;
  CapturingHost& host = frame->host;
};

TEST_F(HostNotifications, EachNumberBecomesItsCoreMessage) {
  struct Case {
    int32_t number;
    std::string data;
    uint32_t ip;
    uint32_t port;
    int destination;
    std::string format;    // python struct format of the whole payload
    std::string unpacked;  // what python prints for it
    std::string before;    // the log line current when the message left ("-": none)
  };
  // Two zero-ended texts and two addresses. The length is given because the literal holds zero
  // bytes: 6 + 1 + 4 + 1 = 12.
  const std::string contact =
      std::string("studio\0east\0", 12) + le32(0x0A000001) + le32(0xC0A80102);
  // Number 5 is given the port 0x12345, of which the low 16 bits, 0x2345 = 9029, reach the payload
  // and the log. Long data is cut: 200 bytes to 128 for number 14, 1500 to 1024 for number 35.
  // Number 36 has two layouts: state 5 gives two words, (33, 4), while 14, 0 and 7 give three with
  // a zero in the middle.
  const std::vector<Case> cases = {
      {0, "reg", 0, 0, 0, "<I3s", "(14, b'reg')", "-"},
      {5, le32(1), 0x0A000002, 0x12345, 2, "<IIHHI", "(125, 167772162, 9029, 9151, 1)",
       "Start sending ip=10.0.0.2, port=9029"},
      {6, "", 0x0A000002, 5004, 2, "<IIH", "(126, 167772162, 5004)", "-"},
      {7, "", 0, 0, 2, "<I", "(127,)", "-"},
      {8, "", 0, 0, 0, "<I", "(6,)", "-"},
      {9, "", 0, 0, 0, "<I", "(7,)", "Sending client list! "},
      {10, "pg", 0, 0, 0, "<I2s", "(7, b'pg')", "Sending client list! "},
      {13, le32(3), 0, 0, 0, "<II", "(8, 3)", "-"},
      {14, std::string(200, 'a'), 0, 0, 0, "<I128s", "(5, b'" + std::string(128, 'a') + "')", "-"},
      {15, "new", 0, 0, 0, "<I3s", "(160, b'new')", "Sending name! "},
      {17, "x", 7, 8, 0, "<IsIH", "(10, b'x', 7, 8)", "-"},
      {18, "Group not fo", 9, 10, 0, "<I12sIH", "(9, b'Group not fo', 9, 10)", "-"},
      {19, contact, 0, 0, 0, "<I7s5sII",
       "(11, b'studio\\x00', b'east\\x00', 167772161, 3232235778)",
       "Sending data: 10.0.0.1 192.168.1.2 studio"},
      {21, "q", 0, 0, 0, "<Is", "(27, b'q')", "-"},
      {22, "s", 0, 0, 0, "<Is", "(47, b's')", "Sending startup data! "},
      {23, "l", 0, 0, 0, "<Is", "(112, b'l')", "-"},
      {24, "g", 0, 0, 0, "<Is", "(41, b'g')", "-"},
      {25, "", 0, 0, 0, "<I", "(42,)", "-"},
      {26, "", 0, 0, 0, "<I", "(43,)", "-"},
      {27, "gl", 0, 0, 0, "<I2s", "(13, b'gl')", "-"},
      {28, "", 1, 2, 2, "<IIH", "(135, 1, 2)", "-"},
      {30, "", 0, 0, 0, "<I", "(22,)", "-"},
      {31, "", 3, 4, 2, "<IIH", "(136, 3, 4)", "-"},
      {32, "", 0, 0, 2, "<I", "(137,)", "-"},
      {33, "", 0, 0, 2, "<I", "(138,)", "-"},
      {35, std::string(1500, 'r'), 0, 0, 5, "<I1024s", "(159, b'" + std::string(1024, 'r') + "')",
       "-"},
      {36, le32(5), 0, 0, 0, "<II", "(33, 4)", "Sending connection status: connect server (4)"},
      {36, le32(14), 0, 0, 0, "<III", "(33, 0, 4)", "Sending connection status: reject busy (0)"},
      {36, le32(0), 0, 0, 0, "<III", "(33, 0, 0)", "Sending connection status: idle (0)"},
      {36, le32(7), 0, 0, 0, "<III", "(33, 0, 9)",
       "Sending connection status: timeout disc (no bye) (0)"},
      {37, "rs", 0, 0, 10, "<I2s", "(102, b'rs')", "-"},
      {38, "rb", 0, 0, 10, "<I2s", "(103, b'rb')", "-"},
      {43, "", 0, 0, 9, "<I", "(152,)", "Sending lost server! "},
      {44, "G.722", 0, 0, 2, "<I5s", "(145, b'G.722')", "Codec of other peer: G.722"},
  };
  // Number 5 reports this global as its fourth value, so it must be set before the loop.
  lastLocalPort = 9151;
  std::ostringstream script;
  script << "import struct\nfor f, h in [";
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    host.sent.clear();
    host.lines.clear();
    // Written again for each case, or "before" would show the line of the previous case.
    log << QNmLock << "-" << QNmEnd;
    EXPECT_EQ(0, notify(c.number, c.data, c.ip, c.port));
    ASSERT_EQ(1u, host.sent.size());
    EXPECT_EQ(c.destination, host.sent[0].destination);
    EXPECT_EQ(c.before, host.lines[0]);
    script << "('" << c.format << "','" << hex(host.sent[0].payload) << "'),";
    expected.push_back(c.unpacked);
  }
  // Python runs once for the whole table and prints a line a case, in table order. struct.unpack
  // refuses a payload whose length differs from its format, so a missing or extra byte ends the
  // script with an error status.
  script << "]:\n    print(struct.unpack(f, bytes.fromhex(h)))\n";
  int status = -1;
  std::istringstream out(qntest::pythonOutput(script.str(), &status));
  EXPECT_EQ(0, status);
  for (const std::string& e : expected) {
    std::string line;
    std::getline(out, line);
    EXPECT_EQ(e, line);
  }
}

// The return value is 0 here too, so it does not tell whether a message went out; the empty
// capture and the untouched marker do. Number 36 is translated for some states, but not for 17 or
// 0xFFFFFFFF.
TEST_F(HostNotifications, NumbersWithoutATranslationSendNothing) {
  for (int32_t number : {1, 2, 3, 4, 11, 12, 16, 20, 29, 34, 39, 40, 41, 42, 45, -1, 1000}) {
    EXPECT_EQ(0, notify(number, "abcd"));
  }
  EXPECT_EQ(0, notify(36, le32(17)));
  EXPECT_EQ(0, notify(36, le32(0xFFFFFFFFu)));
  EXPECT_TRUE(host.sent.empty());
  EXPECT_EQ("-", host.lastText());
}

// The failure line is logged after the send, so it is read with lastText() and not from
// host.lines. Number 31 logs the same line whether its send fails or succeeds.
TEST_F(HostNotifications, FailedSendsLogTheirLine) {
  host.result = -1;
  EXPECT_EQ(0, notify(18, "e", 1, 2));
  EXPECT_EQ("Error server error! ", host.lastText());
  EXPECT_EQ(0, notify(8, ""));
  EXPECT_EQ("Error sending client list! ", host.lastText());
  EXPECT_EQ(0, notify(19, std::string("n\0g\0", 4)));
  EXPECT_EQ("Error sending user-alert-message! ", host.lastText());
  EXPECT_EQ(0, notify(31, "", 1, 2));
  EXPECT_EQ("Remove push client", host.lastText());
  host.result = 10;
  EXPECT_EQ(0, notify(31, "", 1, 2));
  EXPECT_EQ("Remove push client", host.lastText());
}

TEST_F(HostNotifications, ThePartsFormSendsWhatTheRecordSends) {
  struct Case {
    int32_t number;
    std::string data;
    uint32_t ip;
    uint32_t port;
  };
  const std::vector<Case> cases = {
      {5, le32(2), 0x0A000002, 0x12345},
      {19, std::string("studio\0east\0", 12) + le32(1) + le32(2), 0, 0},
      {36, le32(14), 0, 0},
      {8, "", 0, 0},
      {42, "0123456789", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    host.sent.clear();
    EXPECT_EQ(0, notify(c.number, c.data, c.ip, c.port));
    EXPECT_EQ(0, host.notifyHost(static_cast<uint32_t>(c.number),
                                 c.data.empty() ? nullptr : c.data.data(),
                                 static_cast<uint32_t>(c.data.size()), c.ip, c.port));
    // Number 42 has no message in either form; the other numbers give one from the record and one
    // from the parts.
    ASSERT_EQ(c.number == 42 ? 0u : 2u, host.sent.size());
    if (host.sent.size() == 2) {
      EXPECT_EQ(host.sent[0].destination, host.sent[1].destination);
      EXPECT_EQ(hex(host.sent[0].payload), hex(host.sent[1].payload));
    }
  }
}

TEST_F(HostNotifications, ContactTextsAreCutToTheirFields) {
  const std::string longName(40, 'n');
  EXPECT_EQ(0, notify(19, longName + '\0' + "g" + '\0' + le32(1) + le32(2)));
  ASSERT_EQ(1u, host.sent.size());
  // The name of 40 characters is cut to 31 and its zero, yet the group and the addresses are still
  // found behind the full name in the data. The fields follow each other without padding.
  EXPECT_EQ(le32(11) + std::string(31, 'n') + '\0' + "g" + '\0' + le32(1) + le32(2),
            host.sent[0].payload);
  // Data cut short: the missing texts and addresses are empty and zero.
  EXPECT_EQ(0, notify(19, "abc"));
  EXPECT_EQ(le32(11) + std::string("abc\0\0", 5) + le32(0) + le32(0), host.sent[1].payload);
}

}  // namespace
