/*
 * Checks a message buffer that packs typed fields behind a reserved header and reads them back
 * through a cursor. Tests append with the chained put calls, then compare payload, length and
 * overflow flag, or take the fields out in the order they went in. The encoding is held against
 * fixed hex and against bytes from Python's struct module. Later tests cover the size limits,
 * failed reads, growth and payload copies.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/strings/QNTastr.h"
#include "support/UnitRoot.h"

namespace {

// "Grüße" in Windows-1252, as texts travel inside the system.
const char kAnsiText[] =
    "Gr\xFC\xDF"
    "e";

std::string hexOf(const QNTudpcommMsg& m) {
  std::string out;
  char two[3];
  for (int i = 0; i < m.length(); ++i) {
    std::snprintf(two, sizeof two, "%02x", m.payload()[i]);
    out += two;
  }
  return out;
}

TEST(CommMsg, CodeAndTextAsTheWireCarriesThem) {
  QNTudpcommMsg m(8, 4000);
  // Numbers go out little-endian, so 15 becomes 0f 00 00 00. With five letters and a NUL that
  // makes 4 + 6 = 10 bytes; the 8 header bytes are not counted.
  m.putU32(15).putString("hello");
  EXPECT_EQ(m.length(), 10);
  EXPECT_EQ(hexOf(m), "0f00000068656c6c6f00");
}

// python3's struct module writes the same fields independently.
TEST(CommMsg, EveryFieldMatchesPythonStruct) {
  QNTudpcommMsg m(8, 0);
  const uint8_t block[3] = {1, 2, 3};
  m.putU8(0xAB).putI8(-2).putU16(0xBEEF).putI16(-300).putU32(0xDEADBEEF).putI32(-70000);
  // putLong writes four bytes, which is why the struct format below has an 'i' for it.
  m.putLong(-1)
      .putU64(0x0102030405060708ull)
      .putDouble(-1.5)
      .putString(kAnsiText)
      .putBlock(block, 3);
  // The null string, the null block and the block of length 0 add no bytes, not even a NUL, so the
  // expected data ends with "ab" and its NUL.
  m.putAstr(QNTastr("ab")).putString(nullptr).putBlock(nullptr, 4).putBlock(block, 0);
  const std::string expected = qntest::shellOutput(
      "python3 -c \"import struct,sys; "
      "sys.stdout.write((struct.pack('<BbHhIiiQd',0xAB,-2,0xBEEF,-300,"
      "0xDEADBEEF,-70000,-1,0x0102030405060708,-1.5)+'Gr\\u00fc\\u00dfe'.encode('cp1252')+b'\\0'"
      "+bytes([1,2,3])+b'ab\\0').hex())\"");
  EXPECT_EQ(hexOf(m), expected);
  EXPECT_FALSE(m.overflowed());

  uint8_t u8v = 0;
  int8_t i8 = 0;
  uint16_t u16 = 0;
  int16_t i16 = 0;
  uint32_t u32 = 0;
  int32_t i32 = 0, l = 0;
  uint64_t u64 = 0;
  double d = 0;
  // The puts leave the read cursor at the start, so no rewind is needed.
  ASSERT_TRUE(m.getU8(u8v) && m.getI8(i8) && m.getU16(u16) && m.getI16(i16) && m.getU32(u32) &&
              m.getI32(i32) && m.getLong(l) && m.getU64(u64) && m.getDouble(d));
  EXPECT_EQ(u8v, 0xAB);
  EXPECT_EQ(i8, -2);
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(i16, -300);
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_EQ(i32, -70000);
  EXPECT_EQ(l, -1);
  EXPECT_EQ(u64, 0x0102030405060708ull);
  EXPECT_EQ(d, -1.5);
  EXPECT_STREQ(m.getStringPtr(), kAnsiText);
  uint8_t got[3] = {};
  EXPECT_EQ(m.getBlock(got, 3), 3);
  EXPECT_EQ(std::memcmp(got, block, 3), 0);
  QNTastr s;
  EXPECT_TRUE(m.getAstr(s));
  EXPECT_STREQ(s.text(), "ab");
  EXPECT_EQ(m.remaining(), 0);
}

TEST(CommMsg, PutThatDoesNotFitOverflowsTheWholeMessage) {
  struct Case {
    int filled;
    int expectedLength;
    bool overflowed;
  };
  // A payload holds at most 100000 bytes: 99996 + 4 just fits, 99997 + 4 does not. The failing put
  // writes none of its bytes, so the length stays 99997.
  for (const Case& c : {Case{99996, 100000, false}, Case{99997, 99997, true}}) {
    SCOPED_TRACE(c.filled);
    QNTudpcommMsg m(8, 4000);
    std::vector<uint8_t> fill(c.filled, 0x55);
    m.putBlock(fill.data(), c.filled);
    m.putU32(7);
    EXPECT_EQ(m.length(), c.expectedLength);
    EXPECT_EQ(m.overflowed(), c.overflowed);
    m.putU8(1);  // after an overflow nothing more is appended
    EXPECT_EQ(m.length(), c.expectedLength);
  }
  QNTudpcommMsg m(8, 10);
  const std::string huge(100000, 'x');
  m.putString(huge.c_str());
  EXPECT_TRUE(m.overflowed());
  EXPECT_EQ(m.length(), 0);
  m.setLength(0);
  EXPECT_FALSE(m.overflowed());
}

TEST(CommMsg, GetStrReadsIntoTheOlderString) {
  QNTudpcommMsg m(8, 100);
  m.putString("first").putString("").putBlock("tail", 4);
  QNTstr s("old");
  EXPECT_TRUE(m.getStr(s));
  EXPECT_STREQ("first", s.cstr());
  EXPECT_EQ(6, m.readPos());
  EXPECT_TRUE(m.getStr(s));
  EXPECT_TRUE(s.isNull());
  EXPECT_EQ(7, m.readPos());
  s = "old";
  EXPECT_FALSE(m.getStr(s));  // no NUL before the end: empty, and the cursor stays
  EXPECT_TRUE(s.isNull());
  EXPECT_EQ(7, m.readPos());
}

TEST(CommMsg, ReadsNeverPassTheEnd) {
  QNTudpcommMsg m(8, 100);
  m.putU16(0x1234);
  uint32_t word = 99;
  // Only two bytes are left for a four-byte read. It fails, keeps the variable as it was and moves
  // the cursor to the end.
  EXPECT_FALSE(m.getU32(word));
  EXPECT_EQ(word, 99u);
  EXPECT_EQ(m.readPos(), 2);
  uint8_t byte = 5;
  EXPECT_FALSE(m.getU8(byte));
  EXPECT_EQ(byte, 5);

  m.setLength(0);
  m.putU8(1).putBlock("abc", 3);
  m.skip(1);
  QNTastr s("old");
  // Unlike a failed number read, a string without its NUL leaves the cursor where it was.
  EXPECT_FALSE(m.getAstr(s));
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(m.readPos(), 1);
  EXPECT_STREQ(m.getStringPtr(), "");
  EXPECT_EQ(m.getBlockPtr(4), nullptr);
  EXPECT_EQ(m.readPos(), 4);

  // Going back stops at 0. After two bytes by pointer, a request for five gets the two that
  // remain, 'b' and 'c'.
  m.skip(-10);
  uint8_t two[2] = {0, 0};
  EXPECT_EQ(m.getBlockPtr(2), m.payload());
  EXPECT_EQ(m.getBlock(two, 5), 2);
  EXPECT_EQ(two[0], 'b');
  EXPECT_EQ(m.readPos(), m.length());
  // The result is the target before clamping, 4 + 10 = 14, while the cursor stays at the end.
  EXPECT_EQ(m.skip(10), 14);
  EXPECT_EQ(m.readPos(), 4);
}

TEST(CommMsg, LengthsAndStorage) {
  QNTudpcommMsg m(8, 0);
  EXPECT_EQ(m.capacity(), 0);
  EXPECT_EQ(m.reserve(0), 0);
  EXPECT_EQ(m.reserve(100001), 0);
  EXPECT_EQ(m.reserve(70000), 1);
  EXPECT_EQ(m.capacity(), 8 + 70000 + 128);
  // A received length includes the header: 5 is shorter than that and gives 0, 20 gives 12.
  m.setReceivedLength(5);
  EXPECT_EQ(m.length(), 0);
  m.setReceivedLength(20);
  EXPECT_EQ(m.length(), 12);
  EXPECT_EQ(m.setLength(-3), 0);
  // The limit is the storage without the header, 70136 - 8 = 70128.
  EXPECT_EQ(m.setLength(10000000), 70128);
  QNTudpcommMsg grown(8, 4);
  EXPECT_EQ(grown.capacity(), 4 + 8 + 128);
  grown.putBlock(std::string(200, 'z').data(), 200);
  EXPECT_EQ(grown.capacity(), 8 + 200 + 128);
  EXPECT_EQ(grown.payload()[199], 'z');
}

TEST(CommMsg, PayloadCopies) {
  QNTudpcommMsg a(8, 10), b(8, 10), empty(8, 0);
  a.putU32(42);
  b.copyPayload(a);
  uint32_t v = 0;
  EXPECT_TRUE(b.getU32(v));
  EXPECT_EQ(v, 42u);
  b.copyPayload(empty);
  EXPECT_EQ(b.length(), 0);
  b.setPayload("xyz", 3);
  EXPECT_EQ(b.length(), 3);
  b.setPayload(b.payload() + 1, 2);  // a part of its own payload
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.payload()), 2), "yz");
  b.setPayload(nullptr, 3);
  EXPECT_EQ(b.length(), 0);
}

}  // namespace
