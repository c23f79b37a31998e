// A stream socket: connect (blocking, non-blocking or with a time-out), listen in
// IPv4, IPv6 or dual-stack mode, and accept. Not a connection manager: the TCP client
// and server classes and the web server are built on it.
#pragma once

#include <cstdint>

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/net/QNTsocketBase.h"

class QNTtcpSocket : public QNTsocketBase {
 public:
  // listenPort and QNTudpSocket::bindPort modes.
  static constexpr int kModeIPv4 = 0;
  static constexpr int kModeIPv6Only = 1;
  static constexpr int kModeDualStack = 2;
  static constexpr int kModeDualStackOrIPv4 = 3;

  explicit QNTtcpSocket(int fd = -1) : QNTsocketBase(fd) {}

  // -8599 when open; in non-blocking mode "in progress" counts as success; -8593.
  [[nodiscard]] int connectTo(const QNTinetAddr& end, bool blocking);
  // A dotted quad as it is, any other name resolved (-8591); port above 65535: -8587.
  [[nodiscard]] int connectHost(const char* name, uint32_t port, bool blocking);
  // Connects within timeoutUs and then sets the blocking mode blockingAfter; on any
  // failure the object is closed: -8599, -8592, -8598, -8593, -8584, -8586, -8585.
  [[nodiscard]] int connectTimeout(const QNTsockAddr& address, int64_t timeoutUs,
                                   bool blockingAfter);
  [[nodiscard]] int connectTimeout(const QNTinetAddr& end, int64_t timeoutUs, bool blockingAfter);
  [[nodiscard]] int listenOn(const QNTsockAddr& address, int backlog, bool dualStack);
  int listenPort(uint16_t port, int backlog, int mode);
  [[nodiscard]] int relisten();
  // Gives target a new connection (closing its old descriptor). -8592, -8590, -8594.
  [[nodiscard]] int accept(QNTsocketBase* target);
  // The same with the new descriptor in the blocking mode asked for and the peer's
  // address in peer, both from the accepting call itself.
  [[nodiscard]] int accept(QNTsocketBase* target, bool blocking, QNTsockAddr& peer);
  // After a non-blocking connect: -8590, -8586, -8585, else 0 in the mode asked for.
  [[nodiscard]] int finishConnect(bool blocking);

  int backlog() const { return backlog_; }

 private:
  int backlog_ = 0;
};
