// IPv6 and socket-address text forms, checked against python3's ipaddress.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTip6Addr.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "support/UnitRoot.h"

namespace {

// Writes 16 bytes as 32 lower-case digits, high nibble first, to match the packed.hex() text that
// python prints.
std::string hexOf(const uint8_t* b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

// True when the address has a zero group but no two adjacent ones. 1:0:2:0:3:4:5:6 has a longest
// run of 1 and qualifies; 1:0:0:2:3:4:5:6 has 2 and does not. These are the addresses where the
// formatter and python differ.
bool hasSingleZeroRunOnly(const uint8_t* b) {
  int longest = 0;
  for (int i = 0, run = 0; i < 8; ++i) {
    // A group is zero when both of its bytes are, so they are or-ed before the test; a non-zero
    // group restarts the run.
    run = (b[2 * i] | b[2 * i + 1]) == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest == 1;
}

struct PythonAddress {
  std::string hex;
  std::string compressed;
  std::string exploded;
};

// Random addresses with zero runs of every length, as python3 writes them.
std::vector<PythonAddress> pythonAddresses() {
  // Zero appears twice among the six choices, so about a third of the groups are zero and runs
  // form often. The fixed seed gives both tests that call this the same 400 addresses.
  const char* script =
      "import ipaddress, random\n"
      "random.seed(11)\n"
      "for i in range(400):\n"
      "  g=[random.choice([0,0,1,0xffff,random.randrange(65536),random.randrange(16)]) for _ in "
      "range(8)]\n"
      "  a=ipaddress.IPv6Address(b''.join(x.to_bytes(2,'big') for x in g))\n"
      "  print(a.packed.hex(), a.compressed, a.exploded)\n";
  std::istringstream lines(qntest::shellOutput("python3 -c \"" + std::string(script) + "\""));
  std::vector<PythonAddress> all;
  PythonAddress a;
  while (lines >> a.hex >> a.compressed >> a.exploded) all.push_back(a);
  return all;
}

TEST(Ip6Addr, ReadsWhatPythonWrites) {
  std::vector<PythonAddress> all = pythonAddresses();
  // A failed python run would give an empty list and a loop that checks nothing, so the size is
  // asserted first.
  ASSERT_EQ(all.size(), 400u);
  for (const PythonAddress& p : all) {
    SCOPED_TRACE(p.compressed);
    for (const std::string& text : {p.compressed, p.exploded}) {
      uint8_t bytes[16] = {};
      if (text.size() < 3) continue;  // "::" alone is refused by length
      // The out-port may be null here because neither of python's forms carries a port.
      ASSERT_EQ(QNTip6Addr::parseText(text.c_str(), bytes, nullptr), 1) << text;
      EXPECT_EQ(hexOf(bytes), p.hex);
    }
  }
}

// The formatter's text equals python's compressed form, except that a single zero
// group is compressed here as well; python reads every text back to the same address.
TEST(Ip6Addr, WritesWhatPythonReads) {
  qntest::UnitRoot root;
  std::vector<PythonAddress> all = pythonAddresses();
  std::ofstream texts(root.real("/tmp/v6.txt"));
  for (const PythonAddress& p : all) {
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
      bytes[i] = static_cast<uint8_t>(std::stoi(p.hex.substr(2 * i, 2), nullptr, 16));
    char buffer[kQNTaddrTextSize];
    // The text is copied into a string at once, since the same buffer is reused by the next two
    // calls. A port of -1 means no port and no brackets.
    std::string mine = QNTip6Addr::formatText(bytes, buffer, 0, -1);
    if (!hasSingleZeroRunOnly(bytes)) {
      EXPECT_EQ(mine, p.compressed);
    }
    std::string bracketed = QNTip6Addr::formatText(bytes, buffer, 0, 80);
    EXPECT_EQ(bracketed, "[" + mine + "]:80");
    // This form has no counterpart in python's output to compare with directly, so it goes to the
    // file and is checked by being parsed back.
    std::string upper4 = QNTip6Addr::formatText(
        bytes, buffer, QNTip6Addr::kUpperHex4 | QNTip6Addr::kNoCompression, -1);
    texts << p.hex << ' ' << mine << ' ' << upper4 << '\n';
  }
  // Closing flushes the stream; python would otherwise read a file that may lack its last lines.
  texts.close();
  // For each line python parses both texts and puts their bytes in a set with the original hex.
  // One element means that all agree, and the number of lines with more is printed. The arguments
  // go as a list, so the script needs no shell quoting.
  std::string verdict = qntest::commandOutput(
      {"python3", "-c",
       "import ipaddress,sys\n"
       "bad=[l for l in open(sys.argv[1]) if len(set(ipaddress.IPv6Address(t).packed.hex() for t "
       "in l.split()[1:])|{l.split()[0]})!=1]\n"
       "print(len(bad))",
       root.real("/tmp/v6.txt")});
  EXPECT_EQ(verdict, "0\n");
}

TEST(Ip6Addr, FormatFlagsAndRoundTrip) {
  struct Case {
    const char* in;
    int flags;
    int port;
    const char* out;
  };
  // Flag 1 gives upper case, 2 pads groups to four digits, 4 writes the last 32 bits as a dotted
  // quad and 8 turns off "::". Groups 7 and 8 under flag 4 are bytes 0,7,0,8, hence 0.7.0.8. Of
  // two equally long zero runs the first is compressed. A port brings brackets except in the
  // dotted form.
  const Case cases[] = {
      {"1:0:2:3:4:5:6:7", 0, -1, "1::2:3:4:5:6:7"},
      {"1:2:3:4:5:6:7:8", 0, 80, "[1:2:3:4:5:6:7:8]:80"},
      {"0::0", 0, 80, "[::]:80"},
      {"0::", 0, -1, "::"},
      {"1:0:0:2:0:0:3:4", 0, -1, "1::2:0:0:3:4"},
      {"abcd::ef", 1, -1, "ABCD::EF"},
      {"abcd::ef", 2, -1, "abcd::00ef"},
      {"abcd::ef", 8, -1, "abcd:0:0:0:0:0:0:ef"},
      {"::ffff:10.1.2.3", 4, -1, "::ffff:10.1.2.3"},
      {"::ffff:10.1.2.3", 4, 99, "::ffff:10.1.2.3:99"},
      {"1:2:3:4:5:6:7:8", 4, -1, "1:2:3:4:5:6:0.7.0.8"},
      {"::1.2.3.4", 4, -1, "::1.2.3.4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    uint8_t bytes[16];
    ASSERT_EQ(QNTip6Addr::parseText(c.in, bytes, nullptr), 1);
    char buffer[kQNTaddrTextSize];
    std::string text = QNTip6Addr::formatText(bytes, buffer, c.flags, c.port);
    EXPECT_EQ(text, c.out);
    if ((c.flags & 4) == 0 && text.size() >= 3) {
      uint8_t back[16];
      uint16_t port = 0;
      ASSERT_EQ(QNTip6Addr::parseText(text.c_str(), back, &port), 1);
      EXPECT_EQ(0, std::memcmp(back, bytes, 16));
      EXPECT_EQ(port, c.port < 0 ? 0 : c.port);
    }
  }
}

TEST(Ip6Addr, RefusedTexts) {
  // Among the near misses, seven groups plus a dotted quad would need 18 bytes, and eight groups
  // leave "::" nothing to stand for. A dotted quad is refused inside brackets, and a bracket must
  // have its partner.
  const char* refused[] = {"::",
                           "1::2::3",
                           ":1:2:3:4:5:6:7",
                           "1:2:3:4:5:6:7",
                           "1:2:3:4:5:6:7:8:9",
                           "12345::1",
                           "[::ffff:10.1.2.3]",
                           "[::1",
                           "::1]",
                           "[::1]x",
                           "[::1]:65536",
                           "1:2:3:4:5:6:7:1.2.3.4",
                           "::1.2.3",
                           "g::1",
                           "1:::2",
                           "1:2:3:4:5:6:7:8::"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    // The 9 and the 5 are markers: a refused text must leave the caller's bytes and port as they
    // were, even if parsing got part of the way.
    uint8_t bytes[16] = {9};
    uint16_t port = 5;
    EXPECT_EQ(QNTip6Addr::parseText(text, bytes, &port), 0);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(port, 5);
  }
  uint8_t bytes[16];
  EXPECT_EQ(QNTip6Addr::parseText("[::1]:80", bytes, nullptr), 0);  // a port needs an out-port
  EXPECT_EQ(QNTip6Addr::parseText(nullptr, bytes, nullptr), 0);
}

TEST(Ip6Addr, ValueOperations) {
  QNTip6Addr a;
  EXPECT_FALSE(a.isSet());
  EXPECT_STREQ(a.toText(), "");
  EXPECT_EQ(a.fromText("::1"), 1);
  EXPECT_TRUE(a.equals(QNTip6Addr::loopback()));
  EXPECT_STREQ(a.toText(), "::1");
  // fromText takes an address without a port. The refusal also clears the loopback address held
  // until now, unlike parseText, which leaves its output alone.
  EXPECT_EQ(a.fromText("[::1]:80"), 0);
  EXPECT_FALSE(a.isSet());
  a.copyFrom(QNTip6Addr::loopback().bytes);
  EXPECT_TRUE(a.isSet());
  a.copyFrom(nullptr);
  EXPECT_FALSE(a.isSet());
}

TEST(SockAddr, TextForms) {
  struct Case {
    const char* text;
    int withPort;     // fromTextWithPort result
    int defaultPort;  // fromTextDefaultPort(text, 7) result
    uint16_t family;
    uint16_t port;        // after fromTextDefaultPort(text, 7)
    const char* printed;  // toText with port after fromTextDefaultPort
  };
  const Case cases[] = {
      {"[::1]:8080", 1, 1, AF_INET6, 8080, "[::1]:8080"},
      {"::1", 1, 1, AF_INET6, 7, "[::1]:7"},
      {"10.0.0.1:80", 1, 1, AF_INET, 80, "10.0.0.1:80"},
      {"10.0.0.1", 1, 1, AF_INET, 7, "10.0.0.1:7"},
      {"10.0.0.1:", 0, 0, 0, 0, "none"},
      {"host", 0, 0, 0, 0, "none"},
      {"[::1]", 1, 1, AF_INET6, 7, "[::1]:7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from a valid address shows that a refused text clears the object: "host" ends with
    // family 0 and prints the fallback "none".
    QNTsockAddr a = QNTsockAddr::loopbackIPv4(1);
    EXPECT_EQ(a.fromTextWithPort(c.text), c.withPort);
    // This second call overwrites the result of the first, so the family, port and text below
    // belong to it. The 7 is used just where the text names no port.
    EXPECT_EQ(a.fromTextDefaultPort(c.text, 7), c.defaultPort);
    EXPECT_EQ(a.family(), c.family);
    EXPECT_EQ(a.port(), c.port);
    EXPECT_STREQ(a.toText(nullptr, 0, "none", true), c.printed);
  }
  QNTsockAddr a = QNTsockAddr::loopbackIPv4(1);
  // An out-of-range default port is refused before the object is touched, while a bad text, as in
  // the next call, clears it.
  EXPECT_EQ(a.fromTextDefaultPort("10.0.0.1", 65536), 0);
  EXPECT_EQ(a.port(), 1);  // nothing changed
  EXPECT_EQ(a.fromText("10.0.0.1:80", 5), 0);
  EXPECT_EQ(a.family(), 0);
  EXPECT_EQ(a.fromText("fe80::1", 5), 1);
  EXPECT_EQ(a.port(), 5);
  EXPECT_STREQ(a.toText(nullptr, 0, "", false), "fe80::1");
}

TEST(SockAddr, ValueOperations) {
  QNTsockAddr none;
  EXPECT_EQ(none.sysLength(), 0u);
  // The lengths are those of the system records, 16 bytes for sockaddr_in and 28 for sockaddr_in6;
  // an address without a family has length 0.
  EXPECT_EQ(QNTsockAddr::anyIPv4(1).sysLength(), 16u);
  EXPECT_EQ(QNTsockAddr::anyIPv6(1).sysLength(), 28u);
  EXPECT_TRUE(QNTsockAddr::loopbackIPv4(5).isLoopback());
  EXPECT_TRUE(QNTsockAddr::loopbackIPv6(5).isLoopback());
  EXPECT_FALSE(QNTsockAddr::anyIPv6(5).isLoopback());

  QNTsockAddr a = QNTsockAddr::loopbackIPv4(4000);
  a.setIPv4(0x0A000005u, 70000);  // keeps the port
  EXPECT_EQ(a.port(), 4000);
  EXPECT_EQ(a.ipv4(), 0x0A000005u);
  EXPECT_EQ(a.ipv6(), nullptr);
  EXPECT_EQ(a.setPort(4001), AF_INET);
  // setPort returns the family it applied to. Without a family there is no port field to set, so
  // it returns 0 and the port stays 0.
  EXPECT_EQ(none.setPort(4001), 0);
  EXPECT_EQ(none.port(), 0);
  QNTinetAddr end = a.toInet();
  EXPECT_EQ(end.address, 0x0A000005u);
  EXPECT_EQ(end.port, 4001);
  // An IPv6 address does not fit the IPv4 endpoint type, and port 65535 marks the result as
  // holding none.
  EXPECT_EQ(QNTsockAddr::loopbackIPv6(1).toInet().port, 65535);

  QNTsockAddr raw;
  EXPECT_EQ(raw.fromRaw(a.sys(), 16), 1);
  EXPECT_EQ(raw.compare(a), 0);
  // The length must match the family, so 20 bytes for an IPv4 record is refused. The address read
  // at the end shows that neither refusal disturbed what was loaded before.
  EXPECT_EQ(raw.fromRaw(a.sys(), 20), 0);
  EXPECT_EQ(raw.fromRaw(nullptr, 16), 0);
  EXPECT_EQ(raw.ipv4(), 0x0A000005u);
}

TEST(SockAddr, Compare) {
  QNTsockAddr v4a, v4b, v6;
  v4a.setIPv4(0x0A000001u, 80);
  v4b.setIPv4(0x0A000002u, 80);
  v6.setIPv6(QNTip6Addr::loopback().bytes, 80);
  QNTsockAddr none1, none2;
  // Families order first: IPv4, then IPv6, then addresses without a family. This is not the order
  // of the raw family numbers, where the unset value 0 would come first.
  EXPECT_EQ(v4a.compare(v6), -1);
  EXPECT_EQ(v6.compare(none1), -1);
  EXPECT_EQ(none1.compare(v4a), 1);
  EXPECT_EQ(none1.compare(none2), 0);
  // Different hosts on the same port are different peers.
  EXPECT_EQ(v4a.compare(v4b), -1);
  EXPECT_EQ(v4b.compare(v4a), 1);
  QNTsockAddr same;
  same.setInet(QNTinetAddr(0x0A000001u, 80));
  EXPECT_EQ(v4a.compare(same), 0);
  // The port decides before the address, read as stored (network order).
  QNTsockAddr p1, p256;
  p1.setIPv4(0x0A000009u, 1);
  p256.setIPv4(0x0A000001u, 256);
  // On a little-endian machine port 256 is stored as bytes 01 00 and reads as 1, while port 1 is
  // stored as 00 01 and reads as 256. So 256 sorts first; the order is consistent but not numeric.
  EXPECT_EQ(p256.compare(p1), -1);
}

TEST(SockAddr, FromAddrinfo) {
  addrinfo hints{};
  // Numeric hosts only, so the call does no name lookup and the result does not depend on the
  // machine's resolver.
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* answer = nullptr;
  ASSERT_EQ(getaddrinfo("::1", "99", &hints, &answer), 0);
  QNTsockAddr a;
  EXPECT_EQ(a.fromAddrinfo(answer), 1);
  EXPECT_TRUE(a.isLoopback());
  EXPECT_EQ(a.port(), 99);
  freeaddrinfo(answer);
  addrinfo other{};
  other.ai_family = AF_UNIX;
  // A family other than IPv4 or IPv6 is refused, and the loopback address loaded above is cleared.
  EXPECT_EQ(a.fromAddrinfo(&other), 0);
  EXPECT_EQ(a.family(), 0);
}

}  // namespace
