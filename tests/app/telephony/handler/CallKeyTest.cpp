// The call key: its 121 bytes, field places, byte-wise order with the zero key first,
// and the recording host's capture of the engine's lines.
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "app/telephony/handler/CallKey.h"
#include "tests/app/telephony/RecordingHost.h"

namespace {

TEST(CallKey, FieldsLieAtTheirPlacesAndEveryOtherByteIsZero) {
  const AddressBlock block = AddressBlock::of(0x0A000001);
  const CallKey key = CallKey::make(&block, 9000, 0x11223344, 0x55667788);
  EXPECT_EQ(121u, sizeof key);
  EXPECT_EQ(0x0A000001u, key.peerIp());
  EXPECT_EQ(9000, key.peerPort());
  EXPECT_EQ(0x11223344u, key.ssrc());
  EXPECT_EQ(0x55667788u, key.requestId());
  uint32_t ip = 0;
  std::memcpy(&ip, key.bytes(), 4);
  EXPECT_EQ(0x0A000001u, ip);
  uint16_t port = 0;
  std::memcpy(&port, key.bytes() + 47, 2);
  EXPECT_EQ(9000, port);
  for (size_t i = 4; i < 47; ++i) EXPECT_EQ(0, key.bytes()[i]) << i;
  for (size_t i = 57; i < 121; ++i) EXPECT_EQ(0, key.bytes()[i]) << i;
  char text[33];
  key.text1(text);
  EXPECT_STREQ("", text);
}

TEST(CallKey, ZeroValuesAreLeftOutAndTheZeroKeySortsFirst) {
  EXPECT_TRUE(CallKey::make(nullptr, 0, 0, 0).isZero());
  EXPECT_TRUE(CallKey::peerPortSsrc(0, 0, 0).isZero());
  std::map<CallKey, int> map;
  map[CallKey::ofRequestId(1)] = 1;
  map[CallKey::peerPortSsrc(0xFF000000, 1, 1)] = 2;
  map[CallKey::ofSsrc(0x01000000)] = 3;
  map[CallKey()] = 0;
  // Byte-wise: the first byte of the address (its lowest byte in host order) counts
  // first, then the port, the SSRC and the request id.
  auto it = map.begin();
  EXPECT_TRUE(it->first.isZero());
  EXPECT_EQ(1, (++it)->second);  // request id 1: byte 53
  EXPECT_EQ(3, (++it)->second);  // ssrc: byte 52 holds 0x01 on a little-endian host
  EXPECT_EQ(2, (++it)->second);
}

TEST(RecordingHost, RecordsTheEngineLinesWithoutALogServer) {
  qntest::RecordingHost host;
  processLogLink().printf("hello %d\n", 5);
  EXPECT_TRUE(host.logged("hello 5\n")) << host.logText();
  EXPECT_FALSE(host.logConnected());
}

}  // namespace
