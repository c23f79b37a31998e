// A port held by a socket of the test, so that a program's port checks find it busy:
// TCP (listening), UDP, or both on the same port, on the IPv4 any-address. Port 0
// lets the system pick a free one. The sockets close with the object.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qntest {

class HeldPort {
 public:
  HeldPort(bool tcp, bool udp, uint16_t port = 0) : port_(port) {
    if (tcp) tcp_ = take(SOCK_STREAM);
    if (udp) udp_ = take(SOCK_DGRAM);
  }
  ~HeldPort() {
    if (tcp_ >= 0) ::close(tcp_);
    if (udp_ >= 0) ::close(udp_);
  }
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  // Every socket asked for holds the port.
  bool held() const { return bound_; }
  uint16_t port() const { return port_; }

 private:
  int take(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port_);
    socklen_t length = sizeof address;
    const bool ok = fd >= 0 &&
                    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                    (type != SOCK_STREAM || ::listen(fd, 1) == 0);
    bound_ = bound_ && ok;
    if (ok) port_ = ntohs(address.sin_port);
    return fd;
  }

  uint16_t port_;
  int tcp_ = -1;
  int udp_ = -1;
  bool bound_ = true;
};

}  // namespace qntest
