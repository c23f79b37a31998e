// The links' framing without sockets: which datagrams the UDP receiver stores, and how
// the TCP client joins and splits the zero-closed lines of its receives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTsockAddr.h"
#include "logger/link/MyTCPsock.h"
#include "logger/link/MyUDPsock.h"
#include "logger/store/MyLogger.h"

namespace {

constexpr const char* kStamp = "2026-12-27 10:00:00.000 ";

// A line as a sender writes it, up to its newline. The closing zero is left out, so that each test
// can add it, omit it or put it into another receive.
std::string line(const std::string& text) { return kStamp + std::string("Core-1: ") + text + "\n"; }

// Texts in index order, which the comparisons below expect to be the order of arrival.
std::vector<std::string> stored(const QNTlogger& store) {
  std::vector<std::string> texts;
  for (int i = 0; i < store.entryCount(); ++i) texts.emplace_back(store.entry(i).text.cstr());
  return texts;
}

QNTsockAddr v6(const uint8_t (&bytes)[16]) {
  QNTsockAddr a;
  a.setIPv6(bytes, 40000);
  return a;
}

TEST(LoggerLinkTest, TheUdpReceiverStoresOnlyWholeLinesOfTheUnit) {
  // An IPv4 address inside an IPv6 one: ten zero bytes, two of 0xFF, then the four of the address.
  // The receiver has to judge it by those last four.
  const uint8_t mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
  const uint8_t mappedOther[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 2};
  const uint8_t otherV6[16] = {0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  QNTsockAddr v4;
  v4.setIPv4(0x7F000001, 40000);
  QNTsockAddr second;
  second.setIPv4(0x7F000002, 40000);
  QNTsockAddr remote;
  remote.setIPv4(0x0A000001, 40000);
  // Adding the character '\0' appends a real zero byte; adding the literal "\0" would append
  // nothing.
  const std::string ok = line("ok") + '\0';
  // 1399 bytes, a zero and a 'z' make 1401. Cut at 1400 bytes this would look like a properly
  // closed line, so the receiver must notice the length itself.
  std::string longer = line("long");
  longer.resize(MyUDPsock::kMaxDatagram - 1, 'y');
  longer += std::string(1, '\0') + "z";  // its 1400th byte is a zero
  std::string longest = line("x");
  longest.resize(MyUDPsock::kMaxDatagram - 1, 'y');
  longest += '\0';  // exactly 1400 bytes
  struct Case {
    const char* what;
    std::string bytes;
    QNTsockAddr sender;
    int result;
  } cases[] = {
      {"127.0.0.1", ok, v4, MyUDPsock::kLine},
      {"::1", ok, QNTsockAddr::loopbackIPv6(40000), MyUDPsock::kLine},
      {"::ffff:127.0.0.1", ok, v6(mapped), MyUDPsock::kLine},
      {"127.0.0.2", ok, second, MyUDPsock::kDropped},
      {"::ffff:127.0.0.2", ok, v6(mappedOther), MyUDPsock::kDropped},
      {"10.0.0.1", ok, remote, MyUDPsock::kDropped},
      {"fd00::1", ok, v6(otherV6), MyUDPsock::kDropped},
      {"no zero", line("piece"), v4, MyUDPsock::kDropped},
      {"1401 bytes", longer, v4, MyUDPsock::kDropped},
      {"1400 bytes", longest, v4, MyUDPsock::kLine},
      {"empty", std::string(1, '\0'), v4, MyUDPsock::kDropped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store for each case, so the count afterwards is 0 or 1 and belongs to this datagram
    // alone.
    MyLogger store(nullptr);
    MyUDPsock udp(0, store, nullptr);
    EXPECT_EQ(c.result,
              udp.takeDatagram(c.bytes.data(), static_cast<int>(c.bytes.size()), c.sender));
    EXPECT_EQ(c.result == MyUDPsock::kLine ? 1 : 0, store.entryCount());
  }
}

TEST(LoggerLinkTest, TheUdpReceiverWakesTheServerLink) {
  MyLogger store(nullptr);
  MyTCPsock link(store, nullptr);
  MyUDPsock udp(0, store, &link);
  // The link was never connected. The datagram must be stored all the same, and the wake-up must
  // leave the link idle.
  const std::string ok = line("ok") + '\0';
  QNTsockAddr v4;
  v4.setIPv4(0x7F000001, 1);
  EXPECT_EQ(MyUDPsock::kLine, udp.takeDatagram(ok.data(), static_cast<int>(ok.size()), v4));
  EXPECT_EQ(MyTCPsock::kIdle, link.state());  // only a caught-up link is woken
}

TEST(LoggerLinkTest, TheClientJoinsAndSplitsLinesAcrossReceives) {
  const std::string a = line("a");
  const std::string b = line("b");
  struct Case {
    // Each string of receives is handed over as one receive; lines is what the store must hold
    // afterwards. A line without its zero stays unstored, and a closed text without stamp and
    // channel is skipped without harming the next one.
    const char* what;
    std::vector<std::string> receives;
    std::vector<std::string> lines;
  } cases[] = {
      {"one each", {a + '\0', b + '\0'}, {a, b}},
      {"two in one", {a + '\0' + b + '\0'}, {a, b}},
      {"split", {a.substr(0, 10), a.substr(10) + '\0'}, {a}},
      {"split at the zero", {a, std::string(1, '\0') + b.substr(0, 3), b.substr(3) + '\0'}, {a, b}},
      {"empty lines skipped", {std::string(3, '\0') + a + '\0' + '\0'}, {a}},
      {"unfinished", {a + '\0' + b}, {a}},
      {"not a log line", {std::string("junk") + '\0' + a + '\0'}, {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MyLogger store(nullptr);
    MyTCPsock link(store, nullptr);
    // One link takes the receives of a case in turn, as it has to keep an unfinished line from one
    // call to the next. The size is passed along because the bytes contain zeros.
    for (const std::string& r : c.receives) link.takeBytes(r.data(), static_cast<int>(r.size()));
    EXPECT_EQ(c.lines, stored(store));
  }
}

TEST(LoggerLinkTest, AnOverlongLineIsDroppedUpToItsZero) {
  MyLogger store(nullptr);
  MyTCPsock link(store, nullptr);
  // The text alone has kMaxLine bytes, so with its stamp and channel the line is longer than the
  // limit. It holds no zero, and the link has to keep dropping over several receives.
  const std::string huge = line(std::string(MyTCPsock::kMaxLine, 'h'));
  const std::string after = line("after");
  for (size_t at = 0; at < huge.size(); at += 1600)
    link.takeBytes(huge.data() + at, static_cast<int>(std::min<size_t>(1600, huge.size() - at)));
  // The leading zero ends the overlong line. What follows it must be stored whole, which shows
  // that the link finds the next start.
  const std::string rest = std::string(1, '\0') + after + '\0';
  link.takeBytes(rest.data(), static_cast<int>(rest.size()));
  EXPECT_EQ(std::vector<std::string>{after}, stored(store));
}

}  // namespace
