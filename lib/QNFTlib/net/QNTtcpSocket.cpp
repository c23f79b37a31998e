/*
 * Opens stream sockets for connecting or listening and takes in accepted ones, on top of the
 * descriptor handling of QNTsocketBase. Each connect needs a closed object, opens a new descriptor
 * and closes it again if the attempt fails. Listening runs through listenOn, which stores the
 * backlog that relisten uses again later. Accepting passes the new descriptor through a temporary
 * socket into the target.
 */
#include "QNFTlib/net/QNTtcpSocket.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/net/QNTresolveHost.h"

int QNTtcpSocket::connectTo(const QNTinetAddr& end, bool blocking) {
  if (isOpen()) return QNNnetError::kAlreadyOpen;
  int result = open(false, false, false);
  if (result < 0) return result;
  // Must come before connect, which would otherwise wait for the peer.
  if (!blocking) setBlocking(false);
  QNTsockAddr address;
  address.setInet(end);
  if (::connect(descriptor_, address.sys(), address.sysLength()) < 0 &&
      (blocking || errno != EINPROGRESS)) {
    close();
    return QNNnetError::kConnectFailed;
  }
  return 0;
}

int QNTtcpSocket::connectHost(const char* name, uint32_t port, bool blocking) {
  // Checked before the cast to 16 bits, which would turn 65536 into port 0.
  if (port > 65535) return QNNnetError::kPortRange;
  uint32_t address = 0;
  int result = QNThostToIPv4(name, &address);
  if (result < 0) return result;
  return connectTo(QNTinetAddr(address, static_cast<uint16_t>(port)), blocking);
}

int QNTtcpSocket::connectTimeout(const QNTsockAddr& address, int64_t timeoutUs,
                                 bool blockingAfter) {
  if (isOpen()) return QNNnetError::kAlreadyOpen;
  if (!address.hasFamily()) return QNNnetError::kBadArgument;
  int result = open(false, address.family() == QNTsockAddr::kFamilyIPv6, false);
  if (result < 0) return result;
  // Non-blocking whatever blockingAfter says, so that the wait below, not the system's own connect
  // time-out, limits the attempt.
  setBlocking(false);
  if (::connect(descriptor_, address.sys(), address.sysLength()) < 0 && errno != EINPROGRESS) {
    close();
    return QNNnetError::kConnectFailed;
  }
  // A connect that succeeded at once passes here too, as its socket is already writable. A failing
  // wait also ends as kTimeout.
  if (waitFor(descriptor_, POLLOUT, timeoutUs) != 1) {
    close();
    return QNNnetError::kTimeout;
  }
  // Writable only means the attempt is over; whether it succeeded is read from SO_ERROR.
  result = finishConnect(blockingAfter);
  if (result < 0) close();
  return result;
}

int QNTtcpSocket::connectTimeout(const QNTinetAddr& end, int64_t timeoutUs, bool blockingAfter) {
  QNTsockAddr address;
  address.setInet(end);
  return connectTimeout(address, timeoutUs, blockingAfter);
}

int QNTtcpSocket::finishConnect(bool blocking) {
  if (!isOpen()) return QNNnetError::kNotOpen;
  int pending = 0;
  socklen_t length = sizeof pending;
  if (getOption(SOL_SOCKET, SO_ERROR, &pending, &length) < 0)
    return QNNnetError::kSockErrorReadFailed;
  if (pending != 0) return QNNnetError::kConnectRefused;
  setBlocking(blocking);
  return 0;
}

int QNTtcpSocket::listenOn(const QNTsockAddr& address, int backlog, bool dualStack) {
  if (!address.hasFamily() || backlog < 0 ||
      (dualStack && address.family() == QNTsockAddr::kFamilyIPv4))
    return QNNnetError::kBadArgument;
  // Port 0 keeps the present socket and only repeats the listen with the stored backlog; the
  // backlog argument is not used.
  if (address.port() == 0) return relisten();
  close();
  bool ipv6 = address.family() == QNTsockAddr::kFamilyIPv6;
  int result = open(false, ipv6, false);
  if (result < 0) return result;
  // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
  if (setReuseAddr(true) < 0) return QNNnetError::kOptionFailed;
  if (ipv6) {
    // Set in both cases, since the system default can differ, and before bind, after which it can
    // no longer change.
    int only = dualStack ? 0 : 1;
    if (setOption(IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) < 0)
      return QNNnetError::kOptionFailed;
  }
  // From open on, a failure leaves the new descriptor open; the caller closes it, as
  // QNTtcpServer::start does.
  if (::bind(descriptor_, address.sys(), address.sysLength()) < 0) return QNNnetError::kBindFailed;
  backlog_ = backlog;
  return relisten();
}

int QNTtcpSocket::listenPort(uint16_t port, int backlog, int mode) {
  if (mode < kModeIPv6Only) return listenOn(QNTsockAddr::anyIPv4(port), backlog, false);
  int result = listenOn(QNTsockAddr::anyIPv6(port), backlog, mode != kModeIPv6Only);
  // With a non-zero port, this second listenOn first closes whatever the IPv6 attempt left open.
  if (result < 0 && mode == kModeDualStackOrIPv4)
    result = listenOn(QNTsockAddr::anyIPv4(port), backlog, false);
  return result;
}

int QNTtcpSocket::relisten() {
  return ::listen(descriptor_, backlog_) < 0 ? QNNnetError::kListenFailed : 0;
}

// The target keeps its blocking flag; the new descriptor is brought into that mode so
// that the flag stays true to it.
int QNTtcpSocket::accept(QNTsocketBase* target) {
  QNTsockAddr peer;
  return target == nullptr ? QNNnetError::kBadArgument : accept(target, target->isBlocking(), peer);
}

int QNTtcpSocket::accept(QNTsocketBase* target, bool blocking, QNTsockAddr& peer) {
  if (target == nullptr) return QNNnetError::kBadArgument;
  if (!isOpen()) return QNNnetError::kNotOpen;
  QNTsockAddr address;
  socklen_t length = QNTsockAddr::kSysRecordSize;
  // Setting both flags in the accepting call leaves no moment in which another thread's fork and
  // exec could inherit the descriptor.
  const int fd = ::accept4(descriptor_, address.sysBuffer(), &length,
                           SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK));
  if (fd < 0) return QNNnetError::kAcceptFailed;
  QNTtcpSocket incoming(fd);
  incoming.blocking_ = blocking;
  target->takeOver(incoming);
  peer = address;
  return 0;
}
