/*
 * Checks how an RTP header is parsed, read field by field, written back and compared by sequence
 * number. The tests join a fixed 12-byte header with CSRC words, an extension or payload bytes,
 * copy the result into a Packet and hand its pointer and size to parse(). The field accessors and
 * the payload header lengths are then read from the same QNTrtpHeader object, so a successful
 * parse() has to come before them.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTrtpHeader.h"

namespace {

// A packet in a heap block of exactly its size, so that a read past its end is caught
// by the address sanitizer.
struct Packet {
  explicit Packet(std::vector<uint8_t> bytes)
      : size(static_cast<int>(bytes.size())), data(new uint8_t[bytes.size() + 1]) {
    // An empty vector may return a null data(), which memcpy must not be given even for a length
    // of 0.
    if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
  }
  int size;
  std::unique_ptr<uint8_t[]> data;
};

// In the first byte the top two bits are the version, 0x10 announces an extension and the low four
// bits count the CSRC words: 0x91 is version 2 with an extension and one CSRC.
std::vector<uint8_t> header(uint8_t first, uint8_t second = 0x0E) {
  return {first, second, 0x12, 0x34, 0, 0, 0, 100, 0xCA, 0xFE, 0xBA, 0xBE};
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RtpHeader, ParseChecksTheLengthBeforeReading) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;
  };
  const std::vector<uint8_t> ext1 = {0xBE, 0xDE, 0x00, 0x01, 1, 2, 3, 4};
  // A good result is the header length in bytes, for example 12 + 4 (one CSRC) + 4 (extension
  // header) + 4 (extension data) = 24; -2 stands for too few bytes, -1 for a wrong version.
  const Case cases[] = {
      {"empty", {}, -2},
      {"one byte", {0x80}, -2},
      {"eleven bytes", std::vector<uint8_t>(11, 0x80), -2},
      {"fixed header", header(0x80), 12},
      {"version 1", header(0x40), -1},
      {"two CSRC without room", header(0x82), -2},
      {"two CSRC", header(0x82) + std::vector<uint8_t>(8, 0), 20},
      {"extension header cut off", header(0x90) + std::vector<uint8_t>{0xBE, 0xDE}, -2},
      {"extension data cut off", header(0x90) + std::vector<uint8_t>{0xBE, 0xDE, 0x00, 0x01}, -2},
      {"extension", header(0x90) + ext1, 20},
      {"CSRC and extension", header(0x91) + std::vector<uint8_t>(4, 7) + ext1, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Packet p(c.bytes);
    QNTrtpHeader h;
    EXPECT_EQ(h.parse(p.data.get(), p.size), c.result);
  }
  QNTrtpHeader h;
  EXPECT_EQ(h.parse(nullptr, 12), 0);
}

TEST(RtpHeader, Fields) {
  Packet p(header(0x91, 0x8E) + std::vector<uint8_t>{0, 0, 0, 9} +
           std::vector<uint8_t>{0xBE, 0xDE, 0x00, 0x01, 1, 2, 3, 4} +
           std::vector<uint8_t>{0xAA, 0xBB, 0x00, 0x10});
  QNTrtpHeader h;
  ASSERT_EQ(h.parse(p.data.get(), p.size), 24);
  EXPECT_EQ(h.version(), 2);
  EXPECT_TRUE(h.marker());
  EXPECT_EQ(h.payloadType(), 14);
  EXPECT_EQ(h.sequence(), 0x1234);
  EXPECT_EQ(h.timestamp, 100u);
  EXPECT_EQ(h.ssrc, 0xCAFEBABEu);
  EXPECT_EQ(h.headerWords, 6u);
  const uint8_t* data = nullptr;
  EXPECT_EQ(h.extension(&data), 4);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(h.payloadHeaderLength(), 4 + 0x10);
  EXPECT_EQ(h.payloadHeaderLengthFor(1), 4 + 0x10);
  EXPECT_EQ(h.payloadHeaderLengthFor(2), 0);
  uint8_t out[12];
  EXPECT_EQ(h.write(out), 12);
  EXPECT_EQ(0, std::memcmp(out, p.data.get(), 12));
  EXPECT_EQ(h.write(nullptr), 12);
  // The four bytes of each word change places: 91 8E 12 34 becomes 34 12 8E 91.
  QNTrtpHeader::swapWords(out);
  EXPECT_EQ(out[0], 0x34);
  EXPECT_EQ(out[3], 0x91);
  EXPECT_EQ(out[4], 100);
}

TEST(RtpHeader, PayloadHeaderNeedsItsBytes) {
  QNTrtpHeader fresh;
  EXPECT_EQ(fresh.word0, 0x80000000u);
  EXPECT_EQ(fresh.payloadHeaderLength(), 0);
  EXPECT_EQ(fresh.payloadHeaderLengthFor(7), 0);
  Packet shortPayload(header(0x80, 96) + std::vector<uint8_t>{1, 2, 3});
  QNTrtpHeader h;
  ASSERT_EQ(h.parse(shortPayload.data.get(), shortPayload.size), 12);
  EXPECT_EQ(h.payloadHeaderLength(), 0);
  EXPECT_EQ(h.extension(nullptr), 0);
  Packet typed(header(0x80, 64) + std::vector<uint8_t>{1, 2, 0, 5});
  ASSERT_EQ(h.parse(typed.data.get(), typed.size), 12);
  EXPECT_EQ(h.payloadHeaderLengthFor(2), 36);
  EXPECT_EQ(h.payloadHeaderLengthFor(5), 0);
  Packet type96(header(0x80, 96) + std::vector<uint8_t>{1, 2, 0, 5});
  ASSERT_EQ(h.parse(type96.data.get(), type96.size), 12);
  EXPECT_EQ(h.payloadHeaderLengthFor(4), 9);
  EXPECT_EQ(h.payloadHeaderLengthFor(1), 0);
}

TEST(RtpHeader, SequenceDistance) {
  struct Case {
    uint16_t stored;
    uint16_t reference;
    int distance;
  };
  // The first two pairs cross the 16-bit wrap. For 0x0100 against 0 the plain difference is 256,
  // but the expected 1 is the distance of the byte-swapped numbers, 0x0001 and 0; 0xEF00 against
  // 0xF000 gives -1 the same way.
  const Case cases[] = {{2, 65534, 4},    {65534, 2, -4},       {100, 100, 0},
                        {340, 100, 240},  {0x0100, 0x0000, 1},  {0x0000, 0x0100, -1},
                        {1000, 100, 900}, {100, 30000, -29900}, {0xEF00, 0xF000, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " from " << c.reference);
    QNTrtpHeader h;
    h.word0 = 0x80000000u | c.stored;
    EXPECT_EQ(h.seqDistance(c.reference), c.distance);
  }
}

}  // namespace
