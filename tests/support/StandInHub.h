// A stand-in for the hub in tests: a listening UDP socket on 127.0.0.1 and, like the
// real hub, a socket of its own per connection from which it answers. Packets are
// built and read here byte by byte, independently of the library's header codec.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <vector>

#include "QNFTlib/net/QNTsockAddr.h"

namespace qntest {

using Bytes = std::vector<uint8_t>;

struct Packet {
  uint8_t slot, type;
  uint16_t sequence, source, destination;
  Bytes payload;
};

Bytes packet(uint8_t type, uint16_t sequence, const Bytes& payload = {},
             uint16_t destination = 0xFFFF);
// A 32-bit value in wire order (little-endian).
Bytes le32(uint32_t v);
Packet parse(const Bytes& datagram);

class UdpEnd {
 public:
  UdpEnd();
  ~UdpEnd();
  UdpEnd(const UdpEnd&) = delete;
  UdpEnd& operator=(const UdpEnd&) = delete;
  uint16_t port() const;
  void sendTo(const Bytes& datagram, const sockaddr_in& to) const;
  // One datagram within timeoutMs (0: only what is queued already).
  std::optional<Bytes> receive(int timeoutMs, sockaddr_in* from = nullptr) const;

 private:
  int fd_;
};

class StandInHub {
 public:
  QNTsockAddr address() const;
  // The next datagram at the listening port; remembers its sender as the client.
  std::optional<Packet> receive(int timeoutMs = 2000);
  bool nothingQueued() const;
  // From the connection socket (as the real hub sends) or from the listening port.
  void send(const Bytes& datagram);
  void sendFromListener(const Bytes& datagram);
  const sockaddr_in& client() const { return client_; }
  // Answers the next connect request with a slot.
  void acceptConnect(uint32_t slot);

  uint16_t nextSequence = 0;

 private:
  UdpEnd listener_;
  UdpEnd connection_;
  sockaddr_in client_{};
};

}  // namespace qntest
