/*
 * Checks how MAC addresses are read from text, held as six bytes, converted to a 64-bit number and
 * printed. A table pins the accepted forms and the error codes, random addresses from python3
 * confirm the round trip, and a last test covers the byte order and the copying calls. The number
 * holds the first byte of the text in its lowest bits, and printing gives upper case with dots
 * whatever the input used.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTmacAddr.h"
#include "support/UnitRoot.h"

namespace {

TEST(MacAddr, FromText) {
  struct Case {
    const char* text;
    int result;
  };
  // -1 is a wrong length, anything but 17 characters. -2 is a bad digit, separator or layout
  // within that length. -3 is six groups of which one exceeds a byte, such as 100, which is 0x100.
  const Case cases[] = {{"00:1a:2B:3c:4d:5e", 0},  {"00.1A.2B.3C.4D.5E", 0},
                        {"00:1a:2B:3c:4d:5", -1},  {"00:1a:2B:3c:4d:5e:", -1},
                        {"00:1a:2B:3G:4d:5e", -2}, {"00-1a-2B-3c-4d-5e", -2},
                        {"0:1:2:3:4:5:6:7:8", -2}, {"00:1a:2B:3c:4d::e", -2},
                        {"1:2:3:4:5:6789abc", -3}, {"100:1a:2B:3c:4d:5", -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QNTmacAddr a;
    a.setU64(0x665544332211ull);
    EXPECT_EQ(a.fromText(c.text), c.result);
    if (c.result == 0) {
      EXPECT_STREQ(a.toText(), "00.1A.2B.3C.4D.5E");
    } else {
      EXPECT_EQ(a.toU64(), 0x665544332211ull);  // unchanged on failure
    }
  }
  QNTmacAddr a;
  EXPECT_EQ(a.fromText(nullptr), -1);
}

// python3 writes random addresses in both separators and cases; each reads back to the
// bytes python meant and prints as python's upper-case dotted form.
TEST(MacAddr, AgreesWithPython) {
  const char* script =
      "import random\n"
      "random.seed(3)\n"
      "for i in range(200):\n"
      "  b=bytes(random.randrange(256) for _ in range(6))\n"
      "  s=random.choice([':','.'])\n"
      "  t=s.join(('%02x' if i%2 else '%02X') % x for x in b)\n"
      "  print(t, int.from_bytes(b,'little'), '.'.join('%02X' % x for x in b))\n";
  std::istringstream lines(qntest::shellOutput("python3 -c \"" + std::string(script) + "\""));
  std::string text, printed;
  unsigned long long value = 0;
  int checked = 0;
  while (lines >> text >> value >> printed) {
    SCOPED_TRACE(text);
    QNTmacAddr a;
    ASSERT_EQ(a.fromText(text.c_str()), 0);
    EXPECT_EQ(a.toU64(), value);
    char buffer[QNTmacAddr::kTextSize];
    EXPECT_EQ(std::string(a.toText(buffer)), printed);
    ++checked;
  }
  // Guards against a python run that printed too little, which the loop alone would pass over.
  EXPECT_EQ(checked, 200);
}

TEST(MacAddr, Values) {
  QNTmacAddr a;
  EXPECT_TRUE(a.isNull());
  a.setU64(0x5E4D3C2B1A00ull);
  EXPECT_EQ(a.bytes[0], 0x00);
  EXPECT_EQ(a.bytes[5], 0x5E);
  // The OUI is the first three bytes with the first one highest, so bytes 00 1A 2B match 0x001A2B
  // although toU64 orders them the other way.
  EXPECT_TRUE(a.matchesOui(0x001A2B));
  EXPECT_FALSE(a.matchesOui(0x001A2C));
  QNTmacAddr b;
  b.assign(a);
  EXPECT_EQ(b.toU64(), a.toU64());
  // A null source clears the address instead of leaving the old bytes.
  b.copyFrom(nullptr);
  EXPECT_TRUE(b.isNull());
  const uint8_t raw[6] = {1, 2, 3, 4, 5, 6};
  b.copyFrom(raw);
  EXPECT_STREQ(b.toText(), "01.02.03.04.05.06");
  b.clear();
  EXPECT_TRUE(b.isNull());
}

}  // namespace
