/*
 * Checks how interface status, wireless scan results and AES input status are read, judged and
 * ordered, and how a set of awaited bits is reported once. The two message tests let the python
 * model write the bytes, load them into a QNTudpcommMsg and read the records back, so reader and
 * writer cannot share the same mistake. Both also cut a record one byte short to see that the read
 * is refused. The remaining tests are tables of inputs with the expected state, order or answer.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/AESinfo.h"
#include "app/common/IfcStatus.h"
#include "app/common/PresenceLatch.h"
#include "app/common/RecordModel.h"
#include "app/common/WifiScanResult.h"

namespace {

uint32_t quad(int a, int b, int c, int d) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
         static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d);
}

TEST(IfcStatus, MessageThirtyEightWrittenByTheModel) {
  qntest::RecordModel model;
  // The columns are address, netmask, gateway, mac, dhcp, configured and present. The flags differ
  // between the rows, so a reader that swaps two of them is caught: row 0 is configured but not
  // present, row 1 the reverse.
  const std::vector<uint8_t> bytes =
      model.encode("encode-38",
                   "192.168.1.5|255.255.255.0|192.168.1.1|0a0b0c0d0e0f|1|1|0\n"
                   "10.0.0.2|255.0.0.0|0.0.0.0|ffffffffffff|0|0|1\n"
                   "0.0.0.0|0.0.0.0|0.0.0.0|0|0|0|0\n"
                   "1.2.3.4|255.255.0.0|1.2.0.1|1|1|1|1\n");
  // A four-byte message code and four records of 23 bytes make 96 bytes.
  ASSERT_EQ(4u + 4 * 23, bytes.size());
  QNTudpcommMsg msg(0, 128);
  msg.setPayload(bytes.data(), static_cast<int>(bytes.size()));
  uint32_t code = 0;
  ASSERT_TRUE(msg.getU32(code));
  EXPECT_EQ(38u, code);
  IfcStatus r[4];
  for (IfcStatus& one : r) ASSERT_TRUE(IfcStatus::read(one, msg));
  // Nothing left over shows that each read took exactly its 23 bytes; one byte too many or too few
  // would also shift the records after it.
  EXPECT_EQ(0, msg.remaining());
  EXPECT_EQ(quad(192, 168, 1, 5), r[0].address);
  EXPECT_EQ(quad(255, 255, 255, 0), r[0].netmask);
  EXPECT_EQ(quad(192, 168, 1, 1), r[0].gateway);
  EXPECT_EQ(0x0a0b0c0d0e0fu, r[0].mac);
  EXPECT_EQ(1, r[0].dhcp);
  EXPECT_EQ(1, r[0].configured);
  EXPECT_EQ(0, r[0].present);
  EXPECT_EQ(0, r[1].configured);
  EXPECT_EQ(1, r[1].present);
  EXPECT_EQ(0xffffffffffffu, r[1].mac);

  QNTudpcommMsg again(0, 128);
  again.putU32(38);
  for (const IfcStatus& one : r) IfcStatus::write(one, again);
  // Writing the records back has to give the model's message byte for byte, code included.
  EXPECT_EQ(bytes, std::vector<uint8_t>(again.payload(), again.payload() + again.length()));

  IfcStatus untouched = r[3];
  QNTudpcommMsg shortMsg(0, 16);
  shortMsg.setPayload(bytes.data() + 4, 22);
  EXPECT_FALSE(IfcStatus::read(untouched, shortMsg));
  EXPECT_EQ(r[3].address, untouched.address);
  EXPECT_EQ(0, shortMsg.remaining());
  untouched.clear();
  EXPECT_EQ(0u, untouched.address);
  EXPECT_EQ(0u, untouched.mac);
  EXPECT_EQ(0, untouched.present);
}

// Gives a record that is present and configured, with dhcp left as the constructor sets it.
IfcStatus up(uint32_t address, uint32_t netmask, uint32_t gateway) {
  IfcStatus r;
  r.address = address;
  r.netmask = netmask;
  r.gateway = gateway;
  r.present = 1;
  r.configured = 1;
  return r;
}

TEST(IfcStatus, Evaluate) {
  const uint32_t mask = quad(255, 255, 255, 0);
  struct Case {
    const char* what;
    IfcStatus records[4];
    int index;
    bool gatewayOptional;
    int state;
  };
  // A default record serves as the interface that is not there, so the table depends on the
  // constructor leaving present at 0.
  IfcStatus absent;
  IfcStatus dhcpWaiting;
  dhcpWaiting.present = 1;
  dhcpWaiting.dhcp = 1;
  IfcStatus configuring;
  configuring.present = 1;
  const IfcStatus good = up(quad(192, 168, 1, 10), mask, quad(192, 168, 1, 1));
  const IfcStatus other = up(quad(10, 0, 0, 10), mask, quad(10, 0, 0, 1));
  const IfcStatus sameGatewayNet = up(quad(192, 168, 1, 20), mask, quad(192, 168, 1, 254));
  const Case cases[] = {
      {"interface 1 without cable", {good, absent, absent, absent}, 1, false, 2},
      {"interface 0 without cable", {absent, good, absent, absent}, 0, false, 2},
      {"interface 3 not present", {good, good, absent, absent}, 3, false, 3},
      {"interface 2 not present", {good, good, absent, absent}, 2, false, 3},
      {"index 4", {good, other, absent, absent}, 4, false, 1},
      {"index -1", {good, other, absent, absent}, -1, false, 1},
      {"dhcp without address", {dhcpWaiting, absent, absent, absent}, 0, false, 4},
      {"configuring", {configuring, absent, absent, absent}, 0, false, 5},
      {"zero host part",
       {up(quad(192, 168, 1, 0), mask, quad(192, 168, 1, 1)), absent, absent, absent},
       0,
       false,
       9},
      {"no gateway, optional",
       {up(quad(192, 168, 1, 10), mask, 0), absent, absent, absent},
       0,
       true,
       0},
      {"no gateway", {up(quad(192, 168, 1, 10), mask, 0), absent, absent, absent}, 0, false, 6},
      {"gateway outside",
       {up(quad(192, 168, 1, 10), mask, quad(192, 168, 2, 1)), absent, absent, absent},
       0,
       false,
       7},
      {"up", {good, other, absent, absent}, 0, false, 0},
      {"other up", {good, other, absent, absent}, 1, false, 0},
      {"gateways in one subnet, first", {good, sameGatewayNet, absent, absent}, 0, false, 9},
      {"gateways in one subnet, second", {good, sameGatewayNet, absent, absent}, 1, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.state, IfcStatus::evaluate(c.records, c.index, c.gatewayOptional));
  }
  EXPECT_STREQ("Wifi/WLAN", ifcStatusNames[2]);
  // Position 0 means that the words begin with this text; what follows it is left open.
  EXPECT_EQ(0, std::string(ifcStateWords).find(":UP & RUNNING:Unknown Interface:"));
}

std::string listed(const QNTvector<WifiScanResult>& list) {
  std::string out;
  for (int i = 0; i < list.count(); ++i) {
    out +=
        std::string(list.at(i)->ssid.text()) + " " + std::to_string(list.at(i)->encryption) + ";";
  }
  return out;
}

TEST(WifiScanResult, SortAndDropRepeats) {
  struct Case {
    std::vector<std::pair<const char*, uint32_t>> in;
    const char* out;
  };
  // Names sort by character code, capitals first, and equal names by their encryption number. An
  // equal name alone does not make a repeat: A with 2, 2 and 4 shrinks to A 2, while 4 with 5 and
  // 1 with 3 both stay.
  const Case cases[] = {
      {{{"A", 2}, {"B", 1}, {"A", 2}, {"A", 4}}, "A 2;B 1;"},
      {{{"A", 3}, {"A", 1}}, "A 1;A 3;"},
      {{{"b", 1}, {"B", 1}, {"a", 1}}, "B 1;a 1;b 1;"},
      {{{"A", 4}, {"A", 4}}, "A 4;"},
      {{{"A", 4}, {"A", 5}}, "A 4;A 5;"},
      {{{"Z", 1}}, "Z 1;"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    QNTvector<WifiScanResult> list;
    for (auto [ssid, code] : c.in) {
      WifiScanResult r;
      r.ssid = ssid;
      r.encryption = code;
      list.add(r);
    }
    SCOPED_TRACE(c.out);
    // The return value is the number of entries left after the repeats are dropped, not the number
    // passed in.
    const int n = sortWifiScanResults(list);
    EXPECT_EQ(c.out, listed(list));
    EXPECT_EQ(list.count(), n);
  }
  WifiScanResult strong, weak;
  // Level and name are set against each other, so the two orders must disagree: mode 0 puts level
  // 80 before 20, mode 1 puts A before Z.
  strong.level = 80;
  weak.level = 20;
  strong.ssid = "Z";
  weak.ssid = "A";
  const QNTcompareLS<WifiScanResult> byLevel(0);
  EXPECT_TRUE(byLevel.less(strong, weak));
  EXPECT_FALSE(byLevel.less(weak, strong));
  const QNTcompareLS<WifiScanResult> byName(1);
  EXPECT_TRUE(byName.less(weak, strong));
}

TEST(AESinfo, MessageOneSeventyThreeWrittenByTheModel) {
  qntest::RecordModel model;
  // The last number, 4000000000, is above the signed 32-bit maximum of 2147483647, so reading it
  // as signed would show.
  const std::vector<uint8_t> bytes = model.encode("encode-173", "1|0|48000|3|4000000000\n");
  ASSERT_EQ(4u + 14, bytes.size());
  QNTudpcommMsg msg(0, 64);
  msg.setPayload(bytes.data(), static_cast<int>(bytes.size()));
  msg.skip(4);
  AESinfo info;
  ASSERT_TRUE(AESinfo::read(info, msg));
  EXPECT_EQ(1, info.lock);
  EXPECT_EQ(0, info.profile);
  EXPECT_EQ(48000u, info.sampleRate);
  EXPECT_EQ(3u, info.rateIndex);
  EXPECT_EQ(4000000000u, info.lockChanges);
  EXPECT_EQ(0, msg.remaining());
  AESinfo cut;
  // With 13 of the 14 bytes the read fails, and the sample rate must stay at 0 instead of keeping
  // a half-read record.
  msg.setPayload(bytes.data() + 4, 13);
  EXPECT_FALSE(AESinfo::read(cut, msg));
  EXPECT_EQ(0u, cut.sampleRate);
}

TEST(PresenceLatch, TellsOnceWhenAllAreSeen) {
  // Bits 1, 2 and 6 are awaited and none has been seen yet.
  PresenceLatch latch{(1u << 1) | (1u << 2) | (1u << 6), 0};
  EXPECT_FALSE(PresenceLatch::update(latch, 1u << 1));
  EXPECT_FALSE(PresenceLatch::update(latch, (1u << 3) | (1u << 4)));
  // The missing bits 2 and 6 complete the set, which is the one moment update returns true. Bits
  // 3, 4 and 9 are not awaited and must not get into seen, as the next check shows.
  EXPECT_TRUE(PresenceLatch::update(latch, (1u << 2) | (1u << 6) | (1u << 9)));
  EXPECT_EQ(latch.awaited, latch.seen);
  EXPECT_FALSE(PresenceLatch::update(latch, 0xFFFFFFFFu));
  // All awaited bits may also arrive in a single update; that too is told once.
  PresenceLatch all{(1u << 1) | (1u << 2) | (1u << 6), 0};
  EXPECT_TRUE(PresenceLatch::update(all, 0xFFFFFFFFu));
  EXPECT_FALSE(PresenceLatch::update(all, 0xFFFFFFFFu));
}

}  // namespace
