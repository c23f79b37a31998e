// The UDP log device against a plain receiving socket on loopback.
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTudpSockdev.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/strings/QNTastr.h"

namespace {

// Drives QNTudpSockdev over loopback and compares the datagrams that arrive with the text that was
// written. Each Device pairs a device with its own Collector on a port the kernel picks, so tests
// share no port. A test writes, flushes, and then drains the collector; draining removes the
// datagrams, so a later call sees just what came after. The expected sizes follow from two rules:
// text is sent in pieces of at most 1400 bytes, and a flush that ends a line adds one NUL after
// the text.
constexpr int64_t kSecond = 1000000;

// A bare BSD socket that collects what the device sends.
class Collector {
 public:
  Collector() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The zeroed address leaves the port at 0, so the bind lets the kernel choose a free one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
  }
  ~Collector() { ::close(fd_); }
  uint16_t port() const { return port_; }

  // Every datagram queued now: a loopback send is queued at the receiver before the
  // sending call returns, so nothing is waited for.
  std::vector<std::string> datagrams() {
    std::vector<std::string> all;
    pollfd p{fd_, POLLIN, 0};
    // The zero time-out makes poll a pure test for queued data. Without it, recv on this blocking
    // socket would hang once the queue is empty.
    while (::poll(&p, 1, 0) > 0) {
      // Larger than the longest datagram expected, 1401 bytes, so one that is too long shows up in
      // the sizes instead of being cut to fit.
      char buffer[2000];
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0) break;
      all.emplace_back(buffer, static_cast<size_t>(n));
    }
    return all;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

struct Device {
  // The address is in host byte order, 127.0.0.1. A constructor cannot use ASSERT_EQ, which
  // returns from the function, so a failure here does not end the test.
  Device() { EXPECT_EQ(device.setDestinationAddr(0x7F000001u, collector.port()), 0); }
  Collector collector;
  QNTudpSockdev device;
};

std::vector<size_t> sizes(const std::vector<std::string>& datagrams) {
  std::vector<size_t> all;
  for (const std::string& d : datagrams) all.push_back(d.size());
  return all;
}

TEST(UdpSockdev, SplitsAt1400Bytes) {
  struct Case {
    int length;
    std::vector<size_t> expected;
  };
  // A block of up to 1400 bytes waits in the buffer, and the NUL may make it 1401. A longer block
  // goes out in full pieces and the rest waits: 1401 gives 1400 and then 1 + NUL = 2, while 2800
  // leaves no text, so the NUL travels alone.
  const Case cases[] = {{10, {11}},        {1399, {1400}},          {1400, {1401}},
                        {1401, {1400, 2}}, {2800, {1400, 1400, 1}}, {3000, {1400, 1400, 201}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Device d;
    std::string text;
    for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    ASSERT_EQ(d.device.write(text.data(), c.length), 0);
    // The result is the size of the last datagram alone, NUL included: 201 for 3000 bytes, not the
    // total.
    EXPECT_EQ(d.device.flush(false), static_cast<int>(c.expected.back()));
    std::vector<std::string> got = d.collector.datagrams();
    EXPECT_EQ(sizes(got), c.expected);
    std::string joined;
    for (const std::string& g : got) joined += g;
    EXPECT_EQ(joined, text + '\0');  // the text in order, and one NUL ending the line
  }
}

TEST(UdpSockdev, PendingTextGoesBeforeALongBlock) {
  Device d;
  ASSERT_EQ(d.device.write("abc", 3), 0);
  std::string block(1500, 'x');
  ASSERT_EQ(d.device.write(block.data(), 1500), 0);
  d.device.flush(false);
  std::vector<std::string> got = d.collector.datagrams();
  // "abc" leaves alone and without a NUL, since only the flush adds one; the last piece is 100
  // bytes of the block plus that NUL.
  EXPECT_EQ(sizes(got), (std::vector<size_t>{3, 1400, 101}));
  EXPECT_EQ(got[0], "abc");
}

TEST(UdpSockdev, PutcSendsAFullBufferWhenTheNextCharacterArrives) {
  Device d;
  for (int i = 0; i < 1400; ++i) ASSERT_EQ(d.device.putc('p'), 1);
  // A full buffer is not sent by the character that fills it, only by the next one that needs
  // room.
  EXPECT_TRUE(d.collector.datagrams().empty());
  ASSERT_EQ(d.device.putc('q'), 1);
  EXPECT_EQ(sizes(d.collector.datagrams()), std::vector<size_t>{1400});
  EXPECT_EQ(d.device.flush(false), 2);
  // The explicit length keeps the NUL, at which a plain literal would end.
  EXPECT_EQ(d.collector.datagrams(), std::vector<std::string>{std::string("q\0", 2)});
}

TEST(UdpSockdev, FlushWithoutTextSendsNothing) {
  Device d;
  EXPECT_EQ(d.device.flush(true), 0);
  ASSERT_EQ(d.device.puts(""), 0);
  // An empty puts must not count as a line, or this flush would send a lone NUL.
  EXPECT_EQ(d.device.flush(true), 0);
  EXPECT_TRUE(d.collector.datagrams().empty());
  EXPECT_FALSE(d.device.isFull());
}

TEST(UdpSockdev, BadArguments) {
  Device d;
  EXPECT_EQ(d.device.write("x", -1), -2);
  EXPECT_EQ(d.device.write(nullptr, 3), -2);
  EXPECT_EQ(d.device.puts(nullptr), -2);
  EXPECT_EQ(d.device.write("x", 0), 0);
}

TEST(UdpSockdev, FailedSendKeepsTheTextPending) {
  QNTudpSockdev device;  // no destination: every send fails
  ASSERT_EQ(device.open(true, false, false), 0);
  for (int i = 0; i < 1400; ++i) device.putc('z');
  // The buffer is full, so 'y' needs a send first; that fails, and putc returns 0 instead of 1.
  EXPECT_EQ(device.putc('y'), 0);
  EXPECT_NE(device.lastErrno(), 0);
  std::string block(1500, 'x');
  EXPECT_LT(device.write(block.data(), 1500), 0);
}

TEST(UdpSockdev, PrinterLinesAndSendText) {
  Device d;
  QNTprint log(&d.device);
  log << QNmLock << "level " << 3 << QNmFlush;
  log << "second" << QNmFlush;
  // Eight characters and the NUL make 9; sendText needs no flush after it.
  ASSERT_EQ(d.device.sendText(QNTastr("own line")), 9);
  EXPECT_EQ(d.collector.datagrams(),
            (std::vector<std::string>{std::string("level 3\0", 8), std::string("second\0", 7),
                                      std::string("own line\0", 9)}));
}

TEST(UdpSockdev, ReceiveText) {
  QNTudpSockdev receiver;
  ASSERT_EQ(receiver.bindAddr(QNTsockAddr::loopbackIPv4(0), false), 0);
  Device d;
  // Replaces the destination set by Device, so the text goes to the receiver and not to the
  // collector.
  ASSERT_EQ(d.device.setDestinationAddr(0x7F000001u, receiver.getLocalAddr().port()), 0);
  QNTastr text;
  // Nothing is queued and the wait is zero, which gives 0 rather than an error.
  EXPECT_EQ(receiver.receiveText(text, 0), 0);
  std::string block(1500, 'k');
  ASSERT_EQ(d.device.write(block.data(), 1500), 0);
  d.device.flush(false);
  // The result is 1 for a datagram without a closing NUL, here the first 1400 bytes, and 2 for the
  // one whose NUL ends the line.
  EXPECT_EQ(receiver.receiveText(text, kSecond), 1);
  EXPECT_EQ(text.length(), 1400);
  EXPECT_EQ(receiver.receiveText(text, kSecond), 2);
  EXPECT_EQ(std::string(text.text()), std::string(100, 'k'));
  EXPECT_EQ(receiver.lastSender().port(), d.device.getLocalAddr().port());
  // A datagram longer than 1400 bytes is cut to the buffer, never read past it.
  QNTudpSocket raw;
  // A plain socket does not split what it sends, so 1800 bytes arrive as one datagram.
  ASSERT_EQ(raw.openTo(QNTsockAddr::loopbackIPv4(receiver.getLocalAddr().port())), 0);
  std::string big(1800, 'b');
  ASSERT_EQ(raw.sendDatagram(big.data(), 1800), 1800);
  EXPECT_EQ(receiver.receiveText(text, kSecond), 1);
  EXPECT_EQ(text.length(), 1400);
}

}  // namespace
