// Sockets on loopback only.
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/net/QNTresolveHost.h"
#include "QNFTlib/net/QNTtcpSocket.h"
#include "QNFTlib/net/QNTudpSocket.h"
#include "support/UnitRoot.h"

namespace {

// Socket timeouts count microseconds, so a wait of 20000 is 20 ms.
constexpr int64_t kSecond = 1000000;

// A UDP socket bound to an ephemeral loopback port.
uint16_t bindLoopback(QNTudpSocket& s) {
  // Port 0 leaves the choice to the kernel, so the number is known only after the bind and has to
  // be read back from the socket.
  EXPECT_EQ(s.bindAddr(QNTsockAddr::loopbackIPv4(0), false), 0);
  return s.getLocalAddr().port();
}

// A port that was free a moment ago (listenOn takes port 0 as "listen again").
uint16_t freeTcpPort() {
  // The probe is bound but never listens or connects, so it leaves no connection state behind on
  // the port. Nothing reserves the number once this returns; callers should listen on it at once.
  QNTtcpSocket probe;
  EXPECT_EQ(0, probe.open(false, false, false));
  QNTsockAddr any = QNTsockAddr::loopbackIPv4(0);
  EXPECT_EQ(::bind(probe.descriptor(), any.sys(), any.sysLength()), 0);
  return probe.getLocalAddr().port();
}

TEST(UdpSocket, SendReceiveAndReplyToSender) {
  QNTudpSocket server, client;
  uint16_t port = bindLoopback(server);
  ASSERT_EQ(client.openTo(QNTsockAddr::loopbackIPv4(port)), 0);
  // This has to run before the first datagram arrives: with no sender recorded there is nobody to
  // reply to.
  EXPECT_EQ(server.replyToSender(), QNNnetError::kNoSender);
  ASSERT_EQ(client.sendDatagram("ping", 4), 4);
  // Zeroed so that the four received bytes are followed by a terminator, which the string
  // comparison below needs.
  char buffer[16] = {};
  ASSERT_EQ(server.receiveDatagram(buffer, sizeof buffer, kSecond), 4);
  EXPECT_STREQ(buffer, "ping");
  EXPECT_EQ(server.lastSender().port(), client.getLocalAddr().port());
  EXPECT_TRUE(server.lastSender().isLoopback());
  // Makes the last sender the destination of the next sendDatagram, so it belongs after the
  // receive and before "pong" goes out.
  ASSERT_EQ(server.replyToSender(), 0);
  ASSERT_EQ(server.sendDatagram("pong", 4), 4);
  ASSERT_EQ(client.receiveDatagram(buffer, sizeof buffer, kSecond), 4);
  EXPECT_EQ(std::string(buffer, 4), "pong");
}

TEST(UdpSocket, TimeOutsAndClosedSocket) {
  QNTudpSocket s;
  char buffer[8];
  EXPECT_EQ(s.receiveDatagram(buffer, sizeof buffer, 0), QNNnetError::kNotOpen);
  bindLoopback(s);
  auto start = std::chrono::steady_clock::now();
  // On an open socket a wait that ends without data gives 0, not an error; a timeout of 0 only
  // looks and returns.
  EXPECT_EQ(s.receiveDatagram(buffer, sizeof buffer, 0), 0);
  EXPECT_EQ(s.receiveDatagram(buffer, sizeof buffer, 20000), 0);
  // The wide limit catches a wait in the wrong unit or one that never ends, without failing on a
  // loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(s.lastSender().hasFamily());
}

TEST(UdpSocket, DestinationSetters) {
  QNTudpSocket s;
  // Addresses are passed as numbers with the first octet on top, 0x7F000001 being 127.0.0.1.
  // Setting a destination also opens a socket that was closed.
  EXPECT_EQ(s.setDestinationAddr(0x7F000001u, 4000), 0);
  EXPECT_TRUE(s.isOpen());
  EXPECT_EQ(s.setDestinationAddr(0x7F000002u, 70000), 0);  // keeps the port
  EXPECT_EQ(s.destination().port(), 4000);
  EXPECT_EQ(s.destination().ipv4(), 0x7F000002u);
  EXPECT_EQ(s.setDestination(QNTinetAddr(0x7F000003u, 5)), 0);
  EXPECT_EQ(s.destination().ipv4(), 0x7F000003u);
  // The setter that takes a host name reports a port above 65535, where the numeric setter above
  // accepts the call and keeps the old port.
  EXPECT_EQ(s.setDestinationHost("127.0.0.9", 65536), QNNnetError::kPortRange);
  // A null host is not an error here: it gives address 0 with the new port.
  EXPECT_EQ(s.setDestinationHost(nullptr, 6), 0);
  EXPECT_EQ(s.destination().ipv4(), 0u);
  EXPECT_EQ(s.setDestinationHost("127.0.0.9", 7), 0);
  EXPECT_EQ(s.destination().ipv4(), 0x7F000009u);
  EXPECT_EQ(s.destination().port(), 7);
  QNTudpSocket other;
  EXPECT_EQ(other.openTo(QNTsockAddr()), -1);
}

TEST(UdpSocket, BindArgumentsAndModes) {
  QNTudpSocket s;
  EXPECT_EQ(s.bindAddr(QNTsockAddr(), false), QNNnetError::kBadArgument);
  // bindLoopback() binds the same address with false, so it is the true flag that is refused for
  // an IPv4 address.
  EXPECT_EQ(s.bindAddr(QNTsockAddr::loopbackIPv4(0), true), QNNnetError::kBadArgument);
  EXPECT_FALSE(s.isOpen());
  QNTudpSocket taken;
  uint16_t port = bindLoopback(taken);
  // The port is held by the other socket. A failed bind closes the socket it had opened, yet the
  // errno stays readable afterwards.
  EXPECT_EQ(s.bindAddr(QNTsockAddr::loopbackIPv4(port), false), QNNnetError::kBindFailed);
  EXPECT_FALSE(s.isOpen());
  EXPECT_NE(s.lastErrno(), 0);

  // Dual-stack: an IPv4 peer arrives as a mapped IPv6 address.
  QNTudpSocket dual;
  ASSERT_EQ(dual.bindPort(0, QNTtcpSocket::kModeDualStack), 0);
  uint16_t dualPort = dual.getLocalAddr().port();
  EXPECT_EQ(dual.getLocalAddr().family(), AF_INET6);
  QNTudpSocket v4;
  ASSERT_EQ(v4.openTo(QNTsockAddr::loopbackIPv4(dualPort)), 0);
  ASSERT_EQ(v4.sendDatagram("x", 1), 1);
  char c = 0;
  ASSERT_EQ(dual.receiveDatagram(&c, 1, kSecond), 1);
  EXPECT_STREQ(dual.lastSender().toText(nullptr, QNTip6Addr::kMixed, "", false),
               "::ffff:127.0.0.1");
}

TEST(UdpSocket, OpenBoundAndJoinGroupArguments) {
  QNTudpSocket s;
  EXPECT_EQ(s.openBound(QNTsockAddr(), QNTsockAddr::loopbackIPv4(0)), -1);
  QNTudpSocket bound;
  ASSERT_EQ(bound.openBound(QNTsockAddr::loopbackIPv4(9), QNTsockAddr::loopbackIPv4(0)), 0);
  EXPECT_NE(bound.getLocalAddr().port(), 0);
  QNTudpSocket group;
  EXPECT_EQ(group.joinGroup(QNTsockAddr(), QNTsockAddr::anyIPv4(0)), QNNnetError::kBadArgument);
  EXPECT_EQ(group.joinGroup(QNTsockAddr::loopbackIPv6(0), QNTsockAddr::anyIPv4(0)),
            QNNnetError::kBadArgument);
  // Both addresses are IPv6, so the check for mixed families passes. The join itself then fails
  // because loopback is no multicast group, and the socket stays open after that kind of failure.
  EXPECT_EQ(group.joinGroup(QNTsockAddr::loopbackIPv6(0), QNTsockAddr::loopbackIPv6(0)), -1);
  EXPECT_TRUE(group.isOpen());
}

// Waits use poll(), so a descriptor above the fd_set limit works like any other.
TEST(UdpSocket, DescriptorAbove1024) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // The soft limit can be raised only as far as the hard one. Where that is below 2100 the
  // assertion after this block fails. The raised limit stays in force for the rest of the process.
  if (limit.rlim_cur < 2100) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2100);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  ASSERT_GE(limit.rlim_cur, 2100u);
  QNTudpSocket low;
  uint16_t port = bindLoopback(low);
  // F_DUPFD returns the lowest free descriptor that is at least 2000. It refers to the same socket
  // as the old one, so the port stays bound when the low descriptor is closed.
  int high = fcntl(low.descriptor(), F_DUPFD, 2000);
  ASSERT_GE(high, 2000);
  low.close();
  QNTtcpSocket wrapper(high);
  QNTudpSocket s;
  // Moves the descriptor from the wrapper into the UDP socket and leaves the wrapper closed, so
  // that one object alone holds it.
  s.takeOver(wrapper);
  EXPECT_EQ(s.descriptor(), high);
  EXPECT_FALSE(wrapper.isOpen());
  char buffer[4];
  EXPECT_EQ(s.receiveDatagram(buffer, sizeof buffer, 1000), 0);
  QNTudpSocket client;
  ASSERT_EQ(client.openTo(QNTsockAddr::loopbackIPv4(port)), 0);
  ASSERT_EQ(client.sendDatagram("abc", 3), 3);
  EXPECT_EQ(s.receiveDatagram(buffer, sizeof buffer, kSecond), 3);
}

// A connected pair made in a single thread. The listener has to come first; the connect then
// completes in the kernel's queue before accept() is called. The steps use EXPECT because ASSERT
// returns from its function and cannot be used in a constructor.
struct TcpPair {
  TcpPair() {
    uint16_t port = freeTcpPort();
    EXPECT_EQ(listener.listenPort(port, 4, QNTtcpSocket::kModeIPv4), 0);
    EXPECT_EQ(client.connectTimeout(QNTsockAddr::loopbackIPv4(port), kSecond, true), 0);
    EXPECT_EQ(listener.accept(&server), 0);
  }
  QNTtcpSocket listener, client, server;
};

TEST(TcpSocket, ConnectAcceptExchange) {
  TcpPair pair;
  EXPECT_EQ(pair.listener.backlog(), 4);
  ASSERT_EQ(pair.client.send("hello", 5, 0), 5);
  char buffer[16] = {};
  EXPECT_EQ(pair.server.receive(buffer, sizeof buffer, kSecond), 5);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(pair.server.getPeerAddr().compare(pair.client.getLocalAddr()), 0);
  // The two calls report the same silence differently: receive() gives kTimeout, receiveTimeout()
  // gives 0. A closed peer is a third case with its own code, checked below.
  EXPECT_EQ(pair.server.receive(buffer, sizeof buffer, 0), QNNnetError::kTimeout);
  EXPECT_EQ(pair.server.receiveTimeout(buffer, sizeof buffer, 0), 0);
  pair.client.close();
  EXPECT_EQ(pair.server.receiveNow(buffer, sizeof buffer), QNNnetError::kPeerClosed);
}

TEST(TcpSocket, AcceptKeepsTheTargetsMode) {
  uint16_t port = freeTcpPort();
  QNTtcpSocket listener, client, server;
  ASSERT_EQ(listener.listenPort(port, 4, QNTtcpSocket::kModeDualStackOrIPv4), 0);
  ASSERT_EQ(client.connectTo(QNTinetAddr(0x7F000001u, port), false), 0);
  // Set while the socket is still closed, so accept() has to apply the stored mode to the
  // descriptor it gets. The fcntl check below asks the kernel and not just the object.
  server.setBlocking(false);
  // The refused call must not take the waiting connection, since the next accept() still has to
  // find it.
  EXPECT_EQ(listener.accept(nullptr), QNNnetError::kBadArgument);
  ASSERT_EQ(listener.accept(&server), 0);
  EXPECT_FALSE(server.isBlocking());
  EXPECT_NE(fcntl(server.descriptor(), F_GETFL) & O_NONBLOCK, 0);
  char c;
  EXPECT_EQ(server.receiveNow(&c, 1), 0);  // would block: nothing sent yet
  QNTtcpSocket closed;
  EXPECT_EQ(closed.accept(&server), QNNnetError::kNotOpen);
}

// The accept that is told the mode: the descriptor in that mode and closed on exec, the
// peer's address as the accepted socket itself reports it, for an IPv4 listener and for
// an IPv4 peer of a dual-stack one.
TEST(TcpSocket, AcceptGivesTheModeAskedForAndThePeer) {
  struct Case {
    int mode;
    bool blocking;
  };
  for (const Case& c : {Case{QNTtcpSocket::kModeIPv4, false}, Case{QNTtcpSocket::kModeIPv4, true},
                        Case{QNTtcpSocket::kModeDualStackOrIPv4, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.blocking ? ", blocking" : ""));
    const uint16_t port = freeTcpPort();
    QNTtcpSocket listener, client, server;
    ASSERT_EQ(listener.listenPort(port, 4, c.mode), 0);
    ASSERT_EQ(client.connectTimeout(QNTsockAddr::loopbackIPv4(port), kSecond, true), 0);
    QNTsockAddr peer;
    ASSERT_EQ(listener.accept(&server, c.blocking, peer), 0);
    EXPECT_EQ(server.isBlocking(), c.blocking);
    EXPECT_EQ((fcntl(server.descriptor(), F_GETFL) & O_NONBLOCK) == 0, c.blocking);
    EXPECT_NE(fcntl(server.descriptor(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(peer.compare(server.getPeerAddr()), 0);
    // Only the port is compared with the client's own address: on the dual-stack listener the peer
    // appears in its mapped IPv6 form, while the client sees plain IPv4.
    EXPECT_EQ(peer.port(), client.getLocalAddr().port());
    ASSERT_EQ(client.send("x", 1, 0), 1);
    char c1 = 0;
    EXPECT_EQ(server.receive(&c1, 1, kSecond), 1);
    EXPECT_EQ(listener.accept(nullptr, false, peer), QNNnetError::kBadArgument);
  }
  QNTtcpSocket closed, target;
  QNTsockAddr peer;
  EXPECT_EQ(closed.accept(&target, false, peer), QNNnetError::kNotOpen);
}

// Two pieces in one send arrive in order as one stream; a full socket gives 0, a reset
// peer failures without SIGPIPE, a negative length a failure.
TEST(TcpSocket, SendPairSendsBothPiecesInOrder) {
  TcpPair pair;
  ASSERT_EQ(pair.server.sendPair("head|", 5, "body", 4), 9);
  // An empty first piece must not keep the second from going out.
  ASSERT_EQ(pair.server.sendPair("", 0, "x", 1), 1);
  std::string got;
  char buffer[16];
  // TCP keeps no message boundaries, so the 5 + 4 + 1 = 10 bytes may need several reads.
  while (got.size() < 10) {
    const int n = pair.client.receive(buffer, sizeof buffer, kSecond);
    ASSERT_GT(n, 0);
    got.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "head|bodyx");
  EXPECT_EQ(pair.server.sendPair("a", -1, "b", 1), -1);
  EXPECT_EQ(pair.server.sendPair("a", 1, "b", -1), -1);

  pair.server.setBlocking(false);
  const std::string block(65536, 'z');
  int result = 1;
  // The client reads nothing, so the buffers on both sides fill up. Partial sends still give a
  // positive count; only a socket that takes nothing gives 0. The 10000 rounds of 65636 bytes keep
  // the loop finite.
  for (int i = 0; i < 10000 && result > 0; ++i)
    result = pair.server.sendPair(block.data(), 100, block.data(), static_cast<int>(block.size()));
  EXPECT_EQ(result, 0);

  // With lingering switched off this way, close() resets the connection in place of ending it in
  // order, which is what makes the sends below fail.
  ASSERT_EQ(pair.client.setLinger(false), 0);
  pair.client.close();
  int failures = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // A send may still succeed until the reset has been noticed, so the loop counts failures up to a
  // deadline and does not expect the first call to fail.
  while (failures < 3 && std::chrono::steady_clock::now() < deadline)
    if (pair.server.sendPair("a", 1, "b", 1) < 0) ++failures;
  EXPECT_EQ(failures, 3);
}

// A peer that reset the connection gives send errors, never SIGPIPE (whose default
// action would end this test process).
TEST(TcpSocket, SendToResetPeerRaisesNoSignal) {
  TcpPair pair;
  ASSERT_EQ(pair.server.setLinger(false), 0);
  pair.server.close();
  char block[4096] = {};
  // The first failure reports the reset; the ones after it are where SIGPIPE would come.
  int failures = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (failures < 3 && std::chrono::steady_clock::now() < deadline)
    if (pair.client.send(block, sizeof block, 0) < 0) ++failures;
  EXPECT_EQ(failures, 3);
}

TEST(TcpSocket, ListenArguments) {
  QNTtcpSocket s;
  EXPECT_EQ(s.listenOn(QNTsockAddr::anyIPv4(5000), 1, true), QNNnetError::kBadArgument);
  EXPECT_FALSE(s.isOpen());
  EXPECT_EQ(s.listenOn(QNTsockAddr(), 1, false), QNNnetError::kBadArgument);
  EXPECT_EQ(s.listenOn(QNTsockAddr::anyIPv4(5000), -1, false), QNNnetError::kBadArgument);
  // Port 0 means "listen again", and this socket has never listened. relisten() at the end of the
  // test succeeds because by then an address is in place.
  EXPECT_EQ(s.listenOn(QNTsockAddr::anyIPv4(0), 1, false), QNNnetError::kListenFailed);
  uint16_t port = freeTcpPort();
  ASSERT_EQ(s.listenPort(port, 2, QNTtcpSocket::kModeIPv6Only), 0);
  EXPECT_EQ(s.getLocalAddr().family(), AF_INET6);
  EXPECT_EQ(s.relisten(), 0);
}

TEST(TcpSocket, ConnectFailures) {
  QNTtcpSocket s;
  EXPECT_EQ(s.connectTimeout(QNTsockAddr(), kSecond, true), QNNnetError::kBadArgument);
  uint16_t port = freeTcpPort();  // nobody listens there
  int result = s.connectTimeout(QNTsockAddr::loopbackIPv4(port), kSecond, true);
  // Either code is accepted for a port without a listener; what matters besides is that the socket
  // is closed again after the failure.
  EXPECT_TRUE(result == QNNnetError::kConnectRefused || result == QNNnetError::kConnectFailed)
      << result;
  EXPECT_FALSE(s.isOpen());
  TcpPair pair;
  EXPECT_EQ(pair.client.connectTo(QNTinetAddr(0x7F000001u, port), true), QNNnetError::kAlreadyOpen);
  EXPECT_EQ(s.connectHost("127.0.0.1", 70000, true), QNNnetError::kPortRange);
  QNTtcpSocket closed;
  EXPECT_EQ(closed.finishConnect(true), QNNnetError::kNotOpen);
}

// A listener whose backlog is full lets further connection attempts hang.
TEST(TcpSocket, ConnectTimeoutExpires) {
  uint16_t port = freeTcpPort();
  QNTtcpSocket listener, first;
  // On Linux a backlog of 0 still leaves room for one finished connection. The first client takes
  // that place and is never accepted, so the late one gets no answer and its 50 ms run out.
  ASSERT_EQ(listener.listenPort(port, 0, QNTtcpSocket::kModeIPv4), 0);
  ASSERT_EQ(first.connectTimeout(QNTsockAddr::loopbackIPv4(port), kSecond, true), 0);
  QNTtcpSocket late;
  int result = late.connectTimeout(QNTsockAddr::loopbackIPv4(port), 50000, true);
  if (result == 0) GTEST_SKIP() << "this kernel accepts beyond the backlog";
  EXPECT_EQ(result, QNNnetError::kTimeout);
  EXPECT_FALSE(late.isOpen());
}

TEST(SocketBase, DescriptorHandlingAndOptions) {
  QNTudpSocket s;
  EXPECT_EQ(s.close(), 0);
  EXPECT_EQ(s.exchangeTtl(5), QNNnetError::kNotOpen);
  EXPECT_FALSE(s.getPeerAddr().hasFamily());
  ASSERT_EQ(s.open(true, false, false), 0);
  EXPECT_EQ(s.open(true, false, false), QNNnetError::kAlreadyOpen);
  // The last argument decides what happens to a socket that is already open: false refuses with
  // kAlreadyOpen, true goes through.
  EXPECT_EQ(s.open(true, false, true), 0);
  int old = s.exchangeTtl(33);
  EXPECT_GT(old, 0);
  EXPECT_EQ(s.getTtl(), 33);
  // The exchange returns the value that was in force before the call, so it is 33 here whatever -1
  // does to the setting.
  EXPECT_EQ(s.exchangeTtl(-1), 33);
  EXPECT_EQ(s.exchangeMulticastTtl(4), 1);
  EXPECT_EQ(s.getMulticastTtl(), 4);
  EXPECT_EQ(s.setReuseAddr(true), 0);
  EXPECT_EQ(s.setLowDelay(), 0);
  EXPECT_EQ(s.setDontFragment(true), 0);
  s.setBlocking(false);
  EXPECT_NE(fcntl(s.descriptor(), F_GETFL) & O_NONBLOCK, 0);
  s.setBlocking(true);
  EXPECT_EQ(fcntl(s.descriptor(), F_GETFL) & O_NONBLOCK, 0);
  // release() hands the descriptor to the caller, who then has to close it; the object forgets it
  // without closing.
  int fd = s.release();
  EXPECT_FALSE(s.isOpen());
  EXPECT_EQ(::close(fd), 0);
}

TEST(SocketBase, InterfaceMtu) {
  qntest::UnitRoot root;
  // The expected value is read from the system because the loopback MTU differs between machines.
  std::ifstream sys("/sys/class/net/lo/mtu");
  int mtu = 0;
  sys >> mtu;
  ASSERT_GT(mtu, 0);
  QNTudpSocket s;
  EXPECT_EQ(s.getMtuPayload("lo"), mtu - 42);
  EXPECT_EQ(s.getMtuPayload("nosuch0"), 0);
  // Linux interface names hold at most 15 characters. This one has 25 and has to be turned down
  // like an unknown name, not cut to fit.
  EXPECT_EQ(s.getMtuPayload("a-name-too-long-for-linux"), 0);
  EXPECT_EQ(s.setMtuPayload("nosuch0", 1458), -1);
  EXPECT_EQ(s.setMtuPayload("lo", 1458), 0);
  // The payload size is turned into an interface MTU by adding the same 42 that reading takes off:
  // 1458 + 42 = 1500.
  EXPECT_EQ(root.actions(), std::vector<std::string>{"ifmtu lo 1500"});
  EXPECT_EQ(s.getMtuPayload("lo"), mtu - 42);  // the simulated board changed nothing
}

// Runs checks in a child process with a private, empty network namespace, so that
// name lookups send nothing to the machine's name servers. The child's exit status is
// the number of the first failed check.
int inPrivateNetwork(const std::function<int()>& checks) {
  pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(100);
    _exit(checks());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// A name that starts with a digit is a name: it is resolved, never turned into
// 255.255.255.255 by the dotted conversion.
TEST(HostNames, DigitFirstNamesAreResolved) {
  int failed = inPrivateNetwork([] {
    // Starts from a nonzero address and another port, so the next two checks can tell that a
    // failed lookup clears the address but still stores the new port.
    QNTinetAddr a(0x01010101u, 1);
    if (a.setHost("3host.example", 80) != QNNnetError::kHostNotFound) return 1;
    if (a.address != 0 || a.port != 80) return 2;
    if (a.setHost("localhost", 81) != 0 || a.address != 0x7F000001u) return 3;
    if (a.setHost("127.0.0.5", 82) != 0 || a.address != 0x7F000005u) return 4;
    if (a.setFromText("3host.example:90") != QNNnetError::kHostNotFound || a.port != 90) return 5;
    if (a.setHostName("localhost") != 0 || a.address != 0x7F000001u) return 6;
    QNTipAddr ip(9);
    // This call returns 1 for success and 0 for failure, the reverse of the setHost family above,
    // where 0 is success.
    if (ip.setFromHost("3host.example") != 0 || ip.address != 0) return 7;
    if (ip.setFromHost("localhost") != 1 || ip.address != 0x7F000001u) return 8;
    QNTudpSocket udp;
    if (udp.setDestinationHost("3host.example", 7) != QNNnetError::kHostNotFound) return 9;
    QNTtcpSocket tcp;
    // The lookup fails before a connection is tried, and the socket must not be left open.
    if (tcp.connectHost("3host.example", 7, true) != QNNnetError::kHostNotFound || tcp.isOpen())
      return 10;
    uint32_t out = 0;
    if (QNTresolveHost("localhost", &out) != 0 || out != 0x7F000001u) return 11;
    if (QNTresolveHost("3host.example", &out) >= 0) return 12;
    return 0;
  });
  EXPECT_EQ(failed, 0);
}

}  // namespace
