// IPv4 parsing and printing, checked against python3's ipaddress where it has a verdict.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/net/QNTnetErrors.h"
#include "support/UnitRoot.h"

namespace {

struct QuadCase {
  const char* text;
  bool ok;
  uint32_t address;
};

TEST(Ipv4Addr, StrictDottedQuad) {
  const QuadCase cases[] = {
      {"192.168.1.1", true, 0xC0A80101u},
      {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFFu},
      {"192.168.1", false, 0},
      {"192.168.1.1.", false, 0},
      {"256.1.1.1", false, 0},
      {"1..2.3", false, 0},
      {"1.2.3.4 ", false, 0},
      {"", false, 0},
      {"1.2.3.-4", false, 0},
      {"1.2.3.4x", false, 0},
      {"a.b.c.d", false, 0},
      {"1.2.3.99999999999999999999", false, 0},
  };
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The non-zero start value makes the reset visible: had parse left the object alone on
    // failure, the address check would see 0x12345678 instead of 0.
    QNTipAddr a(0x12345678u);
    EXPECT_EQ(a.parse(c.text), c.ok ? 1 : 0);
    EXPECT_EQ(a.address, c.address);
    uint32_t out = 77;
    EXPECT_EQ(QNTparseDottedQuad(c.text, &out), c.ok ? 1 : 0);
    EXPECT_EQ(out, c.ok ? c.address : 77u);  // untouched on failure
  }
  // With both pointers null the parser has to return 0 without reading or writing through them.
  EXPECT_EQ(QNTparseDottedQuad(nullptr, nullptr), 0);
}

TEST(Ipv4Addr, ParseWithPort) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t port;
  };
  const Case cases[] = {
      {"10.0.0.1:80", true, 80},    {"10.0.0.1", true, 7},      {"10.0.0.1:65535", true, 65535},
      {"10.0.0.1:65536", false, 7}, {"10.0.0.1:80x", false, 7}, {"10.0:80", false, 7},
      {"10.1.2:80", false, 7},      {"10.0.0.1:", false, 7},    {"10.0.0.1: 80", false, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t address = 0;
    uint16_t port = 7;
    EXPECT_EQ(QNTparseIpPort(c.text, &address, &port), c.ok ? 1 : 0);
    EXPECT_EQ(port, c.port);
    // The address is compared on success alone, so this table promises nothing about its value
    // after a refusal.
    if (c.ok) {
      EXPECT_EQ(address, 0x0A000001u);
    }
  }
  uint32_t address = 0;
  // A null port pointer is refused when the text carries a port, since there would be nowhere to
  // store the 80.
  EXPECT_EQ(QNTparseIpPort("10.0.0.1:80", &address, nullptr), 0);
  QNTipAddr a(5);
  uint16_t port = 0;
  EXPECT_EQ(a.parseWithPort("1.2.3.4:9", &port), 1);
  EXPECT_EQ(a.address, 0x01020304u);
  EXPECT_EQ(port, 9);
}

// Every address python3 accepts in its strict form is read to the same value and
// printed back to the same text; texts python refuses that are not strtol's blanks,
// signs or leading zeros are refused here too.
TEST(Ipv4Addr, AgreesWithPythonIpaddress) {
  // The fixed seed yields the same 300 valid quads on each run, and twelve malformed texts follow.
  // Python prints -1 for a text it refuses. The script uses single quotes inside because the shell
  // command wraps it in double ones.
  const char* script =
      "import ipaddress, random\n"
      "random.seed(7)\n"
      "c=['%d.%d.%d.%d' % tuple(random.randrange(256) for _ in range(4)) for _ in range(300)]\n"
      "c+=['1.2.3','1.2.3.4.5','300.1.1.1','1.2.3.256','1..3.4','.1.2.3','1.2.3.','1.2.3.4/8',"
      "'1.2.3.4:5','x.1.2.3','0x1.2.3.4','1.2.3.1e2']\n"
      "for t in c:\n"
      "  try: print(t, int(ipaddress.IPv4Address(t)))\n"
      "  except ValueError: print(t, -1)\n";
  std::string out = qntest::shellOutput("python3 -c \"" + std::string(script) + "\"");
  std::istringstream lines(out);
  std::string text;
  long long expected = 0;
  int checked = 0;
  while (lines >> text >> expected) {
    SCOPED_TRACE(text);
    QNTipAddr a;
    EXPECT_EQ(a.parse(text.c_str()), expected >= 0 ? 1 : 0);
    if (expected >= 0) {
      EXPECT_EQ(a.address, static_cast<uint32_t>(expected));
      char buffer[kQNTaddrTextSize];
      EXPECT_EQ(std::string(a.toText(buffer)), text);
    }
    ++checked;
  }
  // 300 random texts plus 12 malformed ones. If python failed to run, the loop would end early
  // without a failed check, and this count is what reports it.
  EXPECT_EQ(checked, 312);
}

TEST(Ipv4Addr, PrivateRanges) {
  const std::pair<const char*, bool> cases[] = {
      {"10.1.2.3", true},    {"172.16.0.1", true},     {"172.31.255.255", true},
      {"172.32.0.1", false}, {"192.168.0.1", true},    {"192.169.0.1", false},
      {"169.254.1.1", true}, {"127.0.0.1", true},      {"8.8.8.8", false},
      {"11.0.0.1", false},   {"172.15.255.255", false}};
  for (const auto& [text, isPrivate] : cases) {
    SCOPED_TRACE(text);
    QNTipAddr a;
    ASSERT_EQ(a.parse(text), 1);
    EXPECT_EQ(a.isPrivate(), isPrivate);
  }
}

TEST(InetAddr, TextAndRecord) {
  QNTinetAddr a(0xC0A80102u, 8080);
  EXPECT_STREQ(a.toText(nullptr, true), "192.168.1.2:8080");
  char buffer[kQNTaddrTextSize];
  EXPECT_STREQ(a.toText(buffer, false), "192.168.1.2");
  sockaddr_in record;
  a.toSockaddrIn(record);
  QNTinetAddr b;
  EXPECT_EQ(b.fromSockaddrIn(record), 1);
  EXPECT_TRUE(b.equals(a));
  // A record of another family is refused even though its other fields still hold a valid IPv4
  // endpoint.
  record.sin_family = AF_INET6;
  QNTinetAddr c;
  EXPECT_EQ(c.fromSockaddrIn(record), 0);
  EXPECT_EQ(c.port, QNTinetAddr::kNoPort);
  c.set(0x7F000001u, 1);
  EXPECT_TRUE(c.isLoopback());
  // The true flag drops the loopback address set above while storing the new port. isNull then
  // holds although the port is 5, so a port alone does not make an address non-null.
  c.setPort(5, true);
  EXPECT_TRUE(c.isNull());
  EXPECT_EQ(c.port, 5);
  c.clear();
  EXPECT_EQ(c.port, 65535);
}

TEST(InetAddr, SetFromText) {
  struct Case {
    const char* text;
    int result;
    uint32_t address;
    uint16_t port;
  };
  // The two kinds of failure leave different states. A bad port zeroes the address and keeps port
  // 11, while a missing host changes neither field. 65534 is the highest port taken, and trailing
  // letters after the digits are ignored here, so "80abc" gives 80.
  const Case cases[] = {
      {"10.0.0.1:65534", 0, 0x0A000001u, 65534},
      {"10.0.0.1:65535", QNNnetError::kPortRange, 0, 11},
      {"10.0.0.1:-1", QNNnetError::kPortRange, 0, 11},
      {"10.0.0.1:80abc", 0, 0x0A000001u, 80},
      {"10.0.0.1", 0, 0x0A000001u, 11},
      {":80", QNNnetError::kBadArgument, 0x01010101u, 11},
      {"", QNNnetError::kBadArgument, 0x01010101u, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QNTinetAddr a(0x01010101u, 11);
    EXPECT_EQ(a.setFromText(c.text), c.result);
    EXPECT_EQ(a.address, c.address);
    EXPECT_EQ(a.port, c.port);
  }
  QNTinetAddr a;
  EXPECT_EQ(a.setFromText(nullptr), QNNnetError::kBadArgument);
}

TEST(InetAddr, SetHostPortRangeAndNull) {
  QNTinetAddr a(0x01010101u, 11);
  // The port is checked before anything is stored, so the old address and port both survive this
  // error.
  EXPECT_EQ(a.setHost("1.2.3.4", 65536), QNNnetError::kPortRange);
  EXPECT_EQ(a.address, 0x01010101u);
  EXPECT_EQ(a.port, 11);
  // A null host is no error: it clears the address and still stores the port.
  EXPECT_EQ(a.setHost(nullptr, 99), 0);
  EXPECT_EQ(a.address, 0u);
  EXPECT_EQ(a.port, 99);
  EXPECT_EQ(a.setHost("9.8.7.6", 1), 0);
  EXPECT_EQ(a.address, 0x09080706u);
}

}  // namespace
