// The older processes' address and datagram helpers: setHostPort as a table (name
// lookups inside a private network, so nothing reaches the machine's name servers),
// and sendStr / receiveStr against a python3 UDP peer on loopback.
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/net/QNTudpSockdev.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "support/PrivateNetwork.h"
#include "support/UnitRoot.h"

namespace {

constexpr long long kSecond = 1000000;

struct HostPortCase {
  const char* text;
  int result;
  uint32_t address;
  uint16_t port;
};

// Starting from 1.1.1.1 port 1 each time.
constexpr HostPortCase kHostPortCases[] = {
    {"10.0.0.1:7999", 0, 0x0A000001u, 7999},
    {"10.0.0.1", 0, 0x0A000001u, 1},
    {":80", QNNnetError::kBadArgument, 0, 1},
    {"", QNNnetError::kBadArgument, 0, 1},
    {"10.0.0.1:65535", QNNnetError::kPortRange, 0, 1},
    {"10.0.0.1:65534", 0, 0x0A000001u, 65534},
    {"10.0.0.1:-1", QNNnetError::kPortRange, 0, 1},
    {"10.0.0.1:", 0, 0x0A000001u, 0},
    {"localhost:93", 0, 0x7F000001u, 93},
    {"10.0.0.256", QNNnetError::kHostNotFound, 0, 1},
    {"300.1.1.1:5", QNNnetError::kHostNotFound, 0, 5},
    {"3host.example", QNNnetError::kHostNotFound, 0, 1},
    {"no-such-host.invalid:7", QNNnetError::kHostNotFound, 0, 7},
};

TEST(OlderStringHelpers, SetHostPort) {
  const int failed = qntest::runInPrivateNetwork([] {
    for (const HostPortCase& c : kHostPortCases) {
      QNTinetAddr a(0x01010101u, 1);
      const int result = a.setHostPort(c.text);
      if (result != c.result || a.address != c.address || a.port != c.port) {
        std::fprintf(stderr, "%s: result %d address %08x port %u\n", c.text, result, a.address,
                     a.port);
        return 1;
      }
    }
    QNTinetAddr a(0x01010101u, 1);
    QN_CHILD_CHECK(a.setHostPort(nullptr) == QNNnetError::kBadArgument && a.address == 0 &&
                   a.port == 1);
    return 0;
  });
  EXPECT_EQ(0, failed);
}

// A python3 peer on a loopback port that runs the given lines with its socket s bound.
std::string pythonPeer(const std::string& body) {
  int status = -1;
  const std::string out = qntest::pythonOutput(
      "import socket, sys\n"
      "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
      "s.settimeout(10)\n" +
          body,
      &status);
  EXPECT_EQ(0, status) << out;
  return out;
}

TEST(OlderStringHelpers, SendStrToAPythonPeer) {
  QNTudpSockdev device;
  ASSERT_EQ(0, device.bindAddr(QNTsockAddr::loopbackIPv4(0), false));
  const int port = device.getLocalAddr().port();
  // The peer sends one datagram so that the test learns its port, then prints the
  // length and the last byte of every datagram it receives.
  std::string peerOutput;
  int peerStatus = -1;
  const char* const script =
      "import socket, sys\n"
      "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
      "s.settimeout(10)\n"
      "s.bind(('127.0.0.1', 0))\n"
      "s.sendto(b'hello', ('127.0.0.1', int(sys.argv[1])))\n"
      "for i in range(6):\n"
      "  d, a = s.recvfrom(4000)\n"
      "  print(len(d), d[-1], d.count(0), d[:3].decode('latin-1').replace(chr(0), '~'))\n";
  // The peer runs beside the test; its output is read once it has ended.
  std::jthread peer([&] {
    peerOutput =
        qntest::commandOutput({"python3", "-c", script, std::to_string(port)}, &peerStatus);
  });
  QNTstr hello;
  ASSERT_EQ(1, device.receiveStr(hello, 10 * kSecond));
  EXPECT_EQ("hello", std::string(hello.cstr()));
  ASSERT_EQ(0, device.replyToSender());
  EXPECT_EQ(4, device.sendStr(QNTstr("abc")));
  QNTstr withNul("a");
  withNul.appendChar('\0');
  withNul.appendChar('b');
  EXPECT_EQ(4, device.sendStr(withNul));
  // 3000 characters: two 1400-byte pieces and the rest with the NUL. Text already
  // pending leaves first as a line of its own.
  device.putc('p');
  EXPECT_EQ(2, device.sendStr(QNTstr('z', 3000)));
  peer.join();
  EXPECT_EQ(0, peerStatus);
  EXPECT_EQ(
      "4 0 1 abc\n"
      "4 0 2 a~b\n"
      "2 0 1 p~\n"
      "1400 122 0 zzz\n"
      "1400 122 0 zzz\n"
      "201 0 1 zzz\n",
      peerOutput);
}

TEST(OlderStringHelpers, ReceiveStrFromAPythonPeer) {
  QNTudpSockdev device;
  ASSERT_EQ(0, device.bindAddr(QNTsockAddr::loopbackIPv4(0), false));
  QNTstr text;
  EXPECT_EQ(0, device.receiveStr(text, 0));  // nothing there: time-out, unchanged
  EXPECT_TRUE(text.isNull());
  const std::string port = std::to_string(device.getLocalAddr().port());
  pythonPeer(
      "for d in [b'abc\\0', b'abc', b'x\\0y\\0', b'k' * 1400]:\n"
      "  s.sendto(d, ('127.0.0.1', " +
      port + "))\n");
  text = "old:";
  EXPECT_EQ(2, device.receiveStr(text, 10 * kSecond));
  EXPECT_EQ("old:abc", std::string(text.cstr()));
  EXPECT_EQ(1, device.receiveStr(text, 10 * kSecond));
  EXPECT_EQ("old:abcabc", std::string(text.cstr()));
  EXPECT_EQ(2, device.receiveStr(text, 10 * kSecond));
  EXPECT_EQ("old:abcabcx", std::string(text.cstr()));
  text.clear();
  EXPECT_EQ(1, device.receiveStr(text, 10 * kSecond));
  EXPECT_EQ(1400, text.length());
}

}  // namespace
