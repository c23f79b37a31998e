// The NTP query engine: conversions, the request on the wire, the reply checks, and
// queries against a python3 stand-in server whose answers ntpdig reads too.
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTudpSocket.h"
#include "QNFTlib/ntp/QNTntpErrors.h"
#include "QNFTlib/ntp/QNTntpQuerier.h"
#include "QNFTlib/time/QNTti64.h"
#include "support/CoreUnit.h"
#include "support/NtpStandIn.h"

namespace {

using Q = QNTntpQuerier;
constexpr uint32_t kLoopback = 0x7F000001;

TEST(NtpQuerierTime, ConversionsRoundToNearestAndWrapTheSeconds) {
  // An NTP stamp holds seconds in the upper 32 bits and fractions of 2^-32 s in the lower, so
  // 0x80000000 below is half a second.
  EXPECT_EQ(Q::ntpToUs(uint64_t{5} << 32), 5'000'000u);
  EXPECT_EQ(Q::ntpToUs((uint64_t{5} << 32) | 0x80000000u), 5'500'000u);
  EXPECT_EQ(Q::ntpToUs(0x10C7u), 1u);  // 4295 / 2^32 s = 0.99999 us
  for (uint64_t us : {uint64_t{0}, uint64_t{1}, uint64_t{999'999}, uint64_t{123'456'789'012}}) {
    SCOPED_TRACE(us);
    // One microsecond is about 4295 fraction units, so the rounding in usToNtp is far below half a
    // microsecond and the way back restores the exact value.
    EXPECT_EQ(Q::ntpToUs(Q::usToNtp(us)), us);
  }
  // 2^32 + 7 seconds do not fit the 32-bit seconds field; the era is dropped and 7 remains.
  EXPECT_EQ(Q::usToNtp((uint64_t{1} << 32) * 1'000'000 + 7'000'000) >> 32, 7u);
  // The top bit of the seconds picks the era: 1968..2036, else 2036..2104.
  EXPECT_EQ(Q::timestampToUs(uint64_t{0x80000000} << 32), uint64_t{0x80000000} * 1'000'000);
  // Ten seconds have the top bit clear, so they are read as 2^32 + 10 seconds after 1900, in the
  // second era.
  EXPECT_EQ(Q::timestampToUs(uint64_t{10} << 32), ((uint64_t{1} << 32) + 10) * 1'000'000);
}

TEST(NtpQuerierPacket, RequestCarriesModeThreeAndTheSendTime) {
  uint8_t p[Q::kPacketSize];
  // The non-zero fill exposes bytes that buildRequest leaves unwritten.
  std::memset(p, 0xAA, sizeof p);
  Q::buildRequest(p, 0x0102030405060708u);
  // 0x23 is 00 100 011 in bits: leap 0, version 4, mode 3 for a client.
  EXPECT_EQ(p[0], 0x23);
  for (int i = 1; i < 40; ++i) EXPECT_EQ(p[i], 0) << i;
  // The send time stands big-endian in the transmit field, bytes 40 to 47. A server copies it into
  // the originate field of its reply, which ties the reply to this request.
  const uint8_t t1[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(std::memcmp(p + 40, t1, 8), 0);
}

// A reply to the request that carried sent, as a server would give it.
std::vector<uint8_t> serverReply(uint64_t sent) {
  std::vector<uint8_t> r(Q::kPacketSize, 0);
  r[0] = 0x24;  // leap 0, version 4, mode 4
  r[1] = 2;
  // Writes three stamps with the highest byte first: originate at 24, receive at 32 and transmit
  // at 40. Transmit is 2^31 fraction units after receive, so the server held the request for half
  // a second.
  for (int i = 0; i < 8; ++i) {
    r[24 + i] = static_cast<uint8_t>(sent >> (56 - 8 * i));
    r[32 + i] = static_cast<uint8_t>((uint64_t{0xE9000000} << 32) >> (56 - 8 * i));
    r[40 + i] =
        static_cast<uint8_t>(((uint64_t{0xE9000000} << 32) + (uint64_t{1} << 31)) >> (56 - 8 * i));
  }
  return r;
}

TEST(NtpQuerierPacket, OnlyAServerReplyFromTheQueriedEndToThisRequestIsTaken) {
  const uint64_t sent = 0x1122334455667788u;
  // Each row starts from a good reply and spoils one thing. Replies of the wrong length, sender or
  // originate stamp are foreign; those that match the request but carry no usable time are
  // unusable. For example, 0xC0 sets both leap bits, giving 3, while 0x40 gives 1, which is still
  // accepted.
  struct Case {
    const char* what;
    int length;
    uint32_t address;
    uint16_t port;
    void (*change)(std::vector<uint8_t>&);
    Q::Reply expected;
  } cases[] = {
      {"good", 48, kLoopback, 123, [](std::vector<uint8_t>&) {}, Q::Reply::accepted},
      {"short", 47, kLoopback, 123, [](std::vector<uint8_t>&) {}, Q::Reply::foreign},
      {"long", 49, kLoopback, 123, [](std::vector<uint8_t>&) {}, Q::Reply::foreign},
      {"other port", 48, kLoopback, 124, [](std::vector<uint8_t>&) {}, Q::Reply::foreign},
      {"other address", 48, kLoopback + 1, 123, [](std::vector<uint8_t>&) {}, Q::Reply::foreign},
      {"wrong originate", 48, kLoopback, 123, [](std::vector<uint8_t>& r) { r[31] ^= 1; },
       Q::Reply::foreign},
      {"leap indicator 3", 48, kLoopback, 123, [](std::vector<uint8_t>& r) { r[0] |= 0xC0; },
       Q::Reply::unusable},
      {"leap indicator 1", 48, kLoopback, 123, [](std::vector<uint8_t>& r) { r[0] |= 0x40; },
       Q::Reply::accepted},
      {"client mode", 48, kLoopback, 123, [](std::vector<uint8_t>& r) { r[0] = 0x23; },
       Q::Reply::unusable},
      {"broadcast mode", 48, kLoopback, 123, [](std::vector<uint8_t>& r) { r[0] = 0x25; },
       Q::Reply::unusable},
      {"stratum 0", 48, kLoopback, 123, [](std::vector<uint8_t>& r) { r[1] = 0; },
       Q::Reply::unusable},
      {"stratum 15", 48, kLoopback, 123, [](std::vector<uint8_t>& r) { r[1] = 15; },
       Q::Reply::accepted},
      {"stratum 16", 48, kLoopback, 123, [](std::vector<uint8_t>& r) { r[1] = 16; },
       Q::Reply::unusable},
      {"zero transmit", 48, kLoopback, 123,
       [](std::vector<uint8_t>& r) { std::memset(r.data() + 40, 0, 8); }, Q::Reply::unusable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> r = serverReply(sent);
    c.change(r);
    // The storage is longer than any length in the table, so the row with 49 stays within it and
    // the length argument alone decides.
    r.resize(64, 0);
    EXPECT_EQ(Q::checkReply(r.data(), c.length, c.address, c.port, kLoopback, sent), c.expected);
  }
}

TEST(NtpQuerierPacket, ServerTimeIsTheMiddleOfItsHoldWithASignedHold) {
  std::vector<uint8_t> r = serverReply(0);
  // A control character in the reference id becomes NUL, so the string reads "G", while 'S' keeps
  // its place at index 2.
  r[12] = 'G';
  r[13] = 0x1F;
  r[14] = 'S';
  r[15] = 0x80;
  Q::NtpResult result;
  Q::decodeReply(r.data(), 1'000'000, 1'300'000, result);
  // Round trip is the plain difference of the two local times; the server's hold is not taken off.
  // The local time is their middle, 1,000,000 + 150,000.
  EXPECT_EQ(result.roundTrip, 300'000u);
  EXPECT_EQ(result.localTime, 1'150'000u);
  // The hold stays in NTP units, where 2^31 is half a second. Half of it, 250,000 us, is added to
  // the receive stamp to give the server time.
  EXPECT_EQ(result.serverHold, int64_t{1} << 31);
  EXPECT_EQ(result.serverTime, uint64_t{0xE9000000} * 1'000'000 + 250'000);
  EXPECT_STREQ(result.referenceId, "G");
  EXPECT_EQ(result.referenceId[2], 'S');
  // A transmit stamp half a second before the receive stamp: a negative hold.
  std::vector<uint8_t> back = serverReply(0);
  // This is 0xE8FFFFFF seconds and a half, so 0.5 s before the receive stamp. Read as unsigned,
  // the difference would be a huge hold; signed, it moves the middle back by 0.25 s.
  const uint8_t earlier[8] = {0xE8, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0};
  std::memcpy(back.data() + 40, earlier, 8);
  Q::decodeReply(back.data(), 0, 0, result);
  EXPECT_EQ(result.serverHold, -(int64_t{1} << 31));
  EXPECT_EQ(result.serverTime, uint64_t{0xE9000000} * 1'000'000 - 250'000);
}

// The querier with a shorter reply time-out, so that tests of silent servers are quick.
class QuickQuerier : public QNTntpQuerier {
 public:
  explicit QuickQuerier(int64_t timeoutUs = 300'000) { setReplyTimeoutUs(timeoutUs); }
};

// The querier's view of server minus local clock, in seconds, as ntpdig reports it.
double querierOffset(const Q::NtpResult& r) {
  const QNTti64 local = QNTti64::fromTick(static_cast<int64_t>(r.localTime));
  // Adding kUs1900 moves the server time, counted from 1900, to the epoch of the local time before
  // they are subtracted. The result is positive when the server is ahead.
  return static_cast<double>(static_cast<int64_t>(r.serverTime) + QNTti64::kUs1900 - local.t) / 1e6;
}

TEST(NtpQuerierNetwork, OffsetAgreesWithNtpdig) {
  QN_IN_PRIVATE_NETWORK();
  struct Case {
    const char* what;
    // A delay on the reply path alone shifts an estimate taken from the middle by half of it,
    // about 0.2 s for 400 ms. The expected offset therefore comes from ntpdig, which sees the same
    // shift, and not from the option.
    std::vector<std::string> options;
  } cases[] = {
      {"prompt", {"--offset-us", "2500000"}},
      {"slow reply path", {"--offset-us", "-1200000", "--delay-ms", "400"}},
      {"long server hold", {"--offset-us", "700000", "--hold-ms", "300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qntest::UnitRoot root;
    qntest::NtpStandIn server(root, c.options);
    ASSERT_TRUE(server.ready());
    // Not QuickQuerier: its 300 ms would run out before the reply that is delayed by 400 ms.
    QNTntpQuerier querier;
    querier.setServer("127.0.0.1");
    ASSERT_EQ(querier.query(), 0);
    Q::NtpResult r;
    // takeResult gives 2 for a result not yet taken; taking it clears it, so the second call below
    // gives 0.
    EXPECT_EQ(querier.takeResult(r), 2);
    EXPECT_EQ(r.code, 0);
    EXPECT_STREQ(r.referenceId, "GPS");
    double dig = 0;
    ASSERT_TRUE(qntest::NtpStandIn::ntpdigOffset(dig));
    // Both read the same server; the tick clock counts in 10 ms steps.
    EXPECT_NEAR(querierOffset(r), dig, 0.04);
    EXPECT_EQ(querier.takeResult(r), 0);
  }
}

TEST(NtpQuerierNetwork, RequestOnTheWire) {
  QN_IN_PRIVATE_NETWORK();
  qntest::shellOutput("ip link set lo up");
  QNTudpSocket server;
  ASSERT_EQ(server.bindAddr(QNTsockAddr::loopbackIPv4(123), false), 0);
  // With the clock fixed, the send time is known and all 48 bytes of the request can be compared.
  class FixedClock : public QuickQuerier {
   public:
    bool now(uint64_t& t) override {
      t = 0x0102030405060708u;
      return true;
    }
  } querier;
  querier.setServer("127.0.0.1");
  // query blocks until it has an answer or times out, so it runs on its own thread while this one
  // reads the request. The future is declared after the querier and waits in its destructor, so
  // the querier outlives the query even when an assertion returns early.
  auto done = std::async(std::launch::async, [&] { return querier.query(); });
  uint8_t got[100] = {};
  const int n = server.receiveDatagram(got, sizeof got, 2'000'000);
  ASSERT_EQ(n, 48);
  uint8_t expected[48];
  Q::buildRequest(expected, 0x0102030405060708u);
  EXPECT_EQ(std::memcmp(got, expected, 48), 0);
  // The request was read but never answered.
  EXPECT_EQ(done.get(), QNNntpError::kNoReply);
}

TEST(NtpQuerierNetwork, RejectedRepliesCountAsNoReply) {
  QN_IN_PRIVATE_NETWORK();
  const std::vector<std::vector<std::string>> cases = {
      {"--leap", "3"},       {"--length", "47"},  {"--length", "60"},
      {"--other-port"},      {"--mode", "3"},     {"--stratum", "0"},
      {"--wrong-originate"}, {"--zero-transmit"}, {"--silent"},
  };
  for (const auto& options : cases) {
    SCOPED_TRACE(options.front());
    qntest::UnitRoot root;
    qntest::NtpStandIn server(root, options);
    ASSERT_TRUE(server.ready());
    // Each case has to wait for a reply that never counts, so the short time-out matters here.
    QuickQuerier querier;
    querier.setServer("127.0.0.1");
    EXPECT_EQ(querier.query(), QNNntpError::kNoReply);
    Q::NtpResult r;
    // A failed query leaves a result to take as well, with the error in its code.
    EXPECT_EQ(querier.takeResult(r), 2);
    EXPECT_EQ(r.code, QNNntpError::kNoReply);
  }
}

TEST(NtpQuerierNetwork, ServerListCodes) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::NtpStandIn server(root, {"--offset-us", "0"});
  ASSERT_TRUE(server.ready());
  QuickQuerier querier;
  // The list grows step by step and the code follows the furthest any server got: no entry, no
  // address, no reply, then success. Failures of earlier entries do not stop the later ones from
  // being asked.
  EXPECT_EQ(querier.query(), QNNntpError::kNoServer);
  // The top-level name "invalid" is reserved and never resolves.
  querier.setServer("no-such-host.invalid");
  EXPECT_EQ(querier.query(), QNNntpError::kUnresolved);
  querier.addServer("127.0.0.2");  // nobody answers there
  EXPECT_EQ(querier.query(), QNNntpError::kNoReply);
  querier.addServer("127.0.0.1");
  EXPECT_EQ(querier.query(), 0);
  EXPECT_EQ(querier.servers(),
            (std::vector<std::string>{"no-such-host.invalid", "127.0.0.2", "127.0.0.1"}));
  querier.setFallbackServers();
  EXPECT_EQ(querier.servers().size(), 4u);
  querier.clearServers();
  EXPECT_TRUE(querier.servers().empty());
}

TEST(NtpQuerierNetwork, StopEndsAWaitAtOnceAndABusyQueryIsRefused) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::NtpStandIn server(root, {"--silent"});
  ASSERT_TRUE(server.ready());
  QNTntpQuerier querier;  // the full 2-s wait
  querier.setServer("127.0.0.1");
  auto done = std::async(std::launch::async, [&] { return querier.query(); });
  Q::NtpResult r;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // takeResult gives 1 while a query runs. Waiting for it makes sure that the next query meets a
  // busy querier, and the limit keeps the test from hanging if the query never starts.
  while (querier.takeResult(r) != 1 && std::chrono::steady_clock::now() < limit)
    std::this_thread::yield();
  EXPECT_EQ(querier.query(), QNNntpError::kBusy);
  const auto start = std::chrono::steady_clock::now();
  querier.stop();
  EXPECT_EQ(done.get(), QNNntpError::kStopped);
  // Far below the 2-s reply wait, so the query was woken by stop and did not just time out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // The stop persists: later queries are refused until allowQueries lifts it. The server is
  // silent, so the last check asks only that the code is no longer kStopped.
  EXPECT_EQ(querier.query(), QNNntpError::kStopped);
  querier.allowQueries();
  EXPECT_NE(querier.query(), QNNntpError::kStopped);
}

}  // namespace
