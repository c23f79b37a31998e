// A log collector for the tests of a logger: a UDP socket on a free loopback port (or
// the port given) that receives the datagrams of the logger under test as they came. Not
// the collector of a running unit (LogCollector of CoreUnit.h), which keeps lines.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "QNFTlib/net/QNTinetAddr.h"

namespace qntest {

class DatagramCollector {
 public:
  explicit DatagramCollector(uint16_t port = 0) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~DatagramCollector() { close(fd_); }
  bool bound() const { return bound_; }
  QNTinetAddr address() const { return QNTinetAddr(0x7F000001, port_); }
  // The next datagram within timeoutMs, with its bytes as they came (NUL included).
  bool receive(std::string& datagram, int timeoutMs = 2000) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return false;
    char buffer[2000];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    datagram.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    return n >= 0;
  }

 private:
  int fd_;
  bool bound_ = false;
  uint16_t port_ = 0;
};

}  // namespace qntest
