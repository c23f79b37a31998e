// Framing and deframing of byte streams, with garbage between the frames.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/shm/QNTpacketDec1.h"
#include "QNFTlib/shm/QNTpacketEnc1.h"

namespace {

using Bytes = std::string;

// Gives the bytes of one frame, a four-byte header and then the payload, from an encoder of its
// own, so no earlier data can precede it.
Bytes frame(const Bytes& payload) {
  QNTpacketEnc1 enc(100);
  EXPECT_GE(enc.appendFrame(payload.data(), static_cast<int>(payload.size())), 0);
  return Bytes(reinterpret_cast<const char*>(enc.data()), enc.length());
}

// Feeds the chunks one put each and takes every frame that completes.
std::vector<Bytes> feed(QNTpacketDec1& dec, const std::vector<Bytes>& chunks) {
  std::vector<Bytes> payloads;
  for (const Bytes& chunk : chunks) {
    // Both put and dropFrame return the payload length of the complete frame now in front, or 0
    // when there is none, so one loop handles several frames in a chunk. The payload is copied out
    // before dropFrame, which discards it.
    for (int n = dec.put(chunk.data(), static_cast<int>(chunk.size())); n > 0;
         n = dec.dropFrame()) {
      payloads.emplace_back(reinterpret_cast<const char*>(dec.payload()), n);
    }
  }
  return payloads;
}

std::vector<Bytes> byteByByte(const std::vector<Bytes>& pieces) {
  std::vector<Bytes> chunks;
  for (const Bytes& piece : pieces) {
    // The arguments 1 and c build a string of one byte, and this works for a zero byte too.
    for (char c : piece) chunks.emplace_back(1, c);
  }
  return chunks;
}

TEST(PacketEnc1, AppendsHeaderAndPayload) {
  // A requested capacity of 0 is replaced by 100.
  QNTpacketEnc1 enc(0);
  EXPECT_EQ(enc.capacity(), 100);
  const uint8_t payload[] = {1, 2, 3};
  // The result is the total length: 4 header bytes and 3 of payload. The header is C5 39 and the
  // payload length with its high byte first, here 00 03. Two length bytes end at 65535, so 65536
  // is refused.
  EXPECT_EQ(enc.appendFrame(payload, 3), 7);
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(enc.data()), 7),
            Bytes("\xC5\x39\x00\x03\x01\x02\x03", 7));
  EXPECT_EQ(enc.appendFrame(payload, 0), -1);
  EXPECT_EQ(enc.appendFrame(payload, 65536), -1);
  EXPECT_EQ(enc.appendFrame(nullptr, 3), -1);
  // Raw bytes get no header, so 7 becomes 9. The refused calls around it add nothing, as the final
  // length shows.
  EXPECT_EQ(enc.appendRaw("xy", 2), 9);
  EXPECT_EQ(enc.appendRaw(nullptr, 2), -1);
  EXPECT_EQ(enc.length(), 9);
}

TEST(PacketEnc1, ConsumeTakesFromTheFront) {
  QNTpacketEnc1 enc(100);
  ASSERT_GE(enc.appendRaw("abcdef", 6), 0);
  EXPECT_EQ(enc.consume(0), 6);
  // Zero and negative counts take nothing, and a count above what is held empties the buffer.
  EXPECT_EQ(enc.consume(-3), 6);
  EXPECT_EQ(enc.consume(2), 4);
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(enc.data()), 4), "cdef");
  EXPECT_EQ(enc.consume(10), 0);
}

TEST(PacketEnc1, GrowsByTwiceWhatDoesNotFit) {
  QNTpacketEnc1 enc(100);
  const Bytes big(65535, 'p');
  ASSERT_GE(enc.appendRaw("0123456789", 10), 0);
  EXPECT_EQ(enc.appendFrame(big.data(), 65535), 10 + 4 + 65535);
  // Growth is counted from the 14 bytes in use, 10 raw and 4 of header, plus twice the payload: 14
  // + 131070 = 131084.
  EXPECT_EQ(enc.capacity(), 10 + 4 + 2 * 65535);
  EXPECT_EQ(enc.data()[14 + 65534], 'p');
}

TEST(PacketDec1, AFrameFedByteByByteCompletesAtItsLastByte) {
  QNTpacketDec1 dec(100);
  const Bytes f = frame("\x01\x02\x03");
  for (size_t i = 0; i < f.size(); ++i) {
    // The frame has 7 bytes, so the first six puts return 0 and the seventh returns the payload
    // length 3.
    EXPECT_EQ(dec.put(&f[i], 1), i + 1 < f.size() ? 0 : 3) << "byte " << i;
  }
  EXPECT_EQ(dec.frameLength(), 3);
  EXPECT_EQ(dec.dropFrame(), 0);
  EXPECT_EQ(dec.length(), 0);
}

TEST(PacketDec1, TwoFramesInOnePut) {
  QNTpacketDec1 dec(100);
  const Bytes both = frame("first") + frame("second!");
  // The result is the length of the first frame alone. The second stays buffered until dropFrame
  // brings it to the front and returns its length, 7.
  EXPECT_EQ(dec.put(both.data(), static_cast<int>(both.size())), 5);
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(dec.payload()), 5), "first");
  EXPECT_EQ(dec.dropFrame(), 7);
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(dec.payload()), 7), "second!");
  EXPECT_EQ(dec.dropFrame(), 0);
  EXPECT_EQ(dec.put(nullptr, 3), -1);
  EXPECT_EQ(dec.put("x", 0), -1);
}

// Garbage arriving in its own reads between frames costs nothing but itself, fed as
// the pieces were sent or byte by byte (then the garbage is four bytes, one header's
// worth, so that the bytes behind it start afresh).
TEST(PacketDec1, FramesAroundGarbageAreRecoveredAfterResync) {
  // The third payload is larger than the decoder's starting size of 100 and needs both length
  // bytes: 300 is 01 2C.
  const Bytes a = frame("alpha"), b = frame("bravo"), c = frame(Bytes(300, 'c'));
  struct {
    const char* name;
    std::vector<Bytes> pieces;
    int badHeaders;
  } cases[] = {
      {"junk between", {a, "junk", b, c}, 1},
      {"empty length header", {a, Bytes("\xC5\x39\x00\x00", 4), b, c}, 1},
      {"two junk runs", {"JUNKjunk", a, b, Bytes("\x00\xC5\x39\x01", 4), c}, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<Bytes> expected = {"alpha", "bravo", Bytes(300, 'c')};
    QNTpacketDec1 whole(100);
    EXPECT_EQ(feed(whole, k.pieces), expected);
    QNTpacketDec1 bytes(100);
    EXPECT_EQ(feed(bytes, byteByByte(k.pieces)), expected);
    // Fed byte by byte, garbage is judged four bytes at a time: JUNKjunk makes two bad headers and
    // the later run a third. The count is not checked for whole pieces, where one bad header
    // discards all that arrived with it.
    EXPECT_EQ(bytes.badHeaders(), k.badHeaders);
  }
}

// A bad header throws away everything buffered with it, frames included; the stream
// picks up again with the next bytes received.
TEST(PacketDec1, ABadHeaderDropsEverythingBufferedWithIt) {
  QNTpacketDec1 dec(100);
  // The extra zero byte shifts the stream by one, so the first four bytes are 00 C5 39 00 and do
  // not form a header.
  const Bytes stream = Bytes("\x00", 1) + frame("lost") + frame("lost too");
  EXPECT_EQ(dec.put(stream.data(), static_cast<int>(stream.size())), 0);
  EXPECT_EQ(dec.badHeaders(), 1);
  EXPECT_EQ(dec.length(), 0);
  EXPECT_EQ(feed(dec, {frame("next")}), std::vector<Bytes>{"next"});
  dec.reset();
  EXPECT_EQ(dec.badHeaders(), 0);
}

// Random payloads of every size class, through the encoder and back in random cuts.
TEST(PacketDec1, RoundTripThroughTheEncoderInRandomCuts) {
  // The fixed seed repeats the same payloads and cuts in every run, so a failure can be
  // reproduced.
  std::mt19937 rng(7);
  std::vector<Bytes> payloads;
  QNTpacketEnc1 enc(100);
  // The lengths lie around the header size of 4, around the starting size of 100 and at the
  // largest length allowed. The final 1 shows that a short frame still follows the largest one
  // correctly.
  for (int len : {1, 2, 3, 4, 99, 100, 101, 1000, 65535, 1}) {
    Bytes p(len, 0);
    for (char& ch : p) ch = static_cast<char>(rng());
    payloads.push_back(p);
    ASSERT_GE(enc.appendFrame(p.data(), len), 0);
  }
  const Bytes stream(reinterpret_cast<const char*>(enc.data()), enc.length());
  std::vector<Bytes> chunks;
  for (size_t at = 0; at < stream.size();) {
    // Each cut is 1 to 3000 bytes, clipped to what is left, so chunks can end inside a header and
    // the loop always advances.
    const size_t n = std::min<size_t>(1 + rng() % 3000, stream.size() - at);
    chunks.push_back(stream.substr(at, n));
    at += n;
  }
  QNTpacketDec1 dec(100);
  EXPECT_EQ(feed(dec, chunks), payloads);
  EXPECT_EQ(dec.badHeaders(), 0);
}

}  // namespace
