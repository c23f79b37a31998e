/*
 * Plays the hub's side of a UDP protocol over two loopback sockets. Datagrams come in through the
 * listener, and receive() stores their sender in client_; replies go to that address, so something
 * must have been received before anything is sent. packet() and parse() mirror each other around
 * an 8-byte header with little-endian fields: type at 1, sequence at 2, source at 4, destination
 * at 6, payload from 8.
 */
#include "support/StandInHub.h"

#include <arpa/inet.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qntest {

Bytes le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes packet(uint8_t type, uint16_t sequence, const Bytes& payload, uint16_t destination) {
  // The vector starts zeroed, which leaves slot and source at 0.
  Bytes d(8 + payload.size());
  d[1] = type;
  d[2] = static_cast<uint8_t>(sequence);
  d[3] = static_cast<uint8_t>(sequence >> 8);
  d[6] = static_cast<uint8_t>(destination);
  d[7] = static_cast<uint8_t>(destination >> 8);
  for (size_t i = 0; i < payload.size(); ++i) d[8 + i] = payload[i];
  return d;
}

Packet parse(const Bytes& d) {
  if (d.size() < 8) throw std::runtime_error("runt datagram");
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); };
  return Packet{d[0], d[1], u16(2), u16(4), u16(6), Bytes(d.begin() + 8, d.end())};
}

UdpEnd::UdpEnd() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is left 0, so the system picks a free one, which port() reads back.
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    throw std::runtime_error("cannot bind a loopback UDP socket");
  }
}

UdpEnd::~UdpEnd() { close(fd_); }

uint16_t UdpEnd::port() const {
  sockaddr_in local{};
  socklen_t len = sizeof local;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len);
  return ntohs(local.sin_port);
}

void UdpEnd::sendTo(const Bytes& datagram, const sockaddr_in& to) const {
  if (sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to) != static_cast<ssize_t>(datagram.size())) {
    throw std::runtime_error("sendto failed");
  }
}

std::optional<Bytes> UdpEnd::receive(int timeoutMs, sockaddr_in* from) const {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) != 1) return std::nullopt;
  // Larger than a UDP datagram over IPv4 can be, so nothing is cut off.
  Bytes buffer(70100);
  sockaddr_in sender{};
  socklen_t len = sizeof sender;
  const ssize_t n =
      recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &len);
  if (n < 0) return std::nullopt;
  buffer.resize(static_cast<size_t>(n));
  if (from) *from = sender;
  return buffer;
}

QNTsockAddr StandInHub::address() const { return QNTsockAddr::loopbackIPv4(listener_.port()); }

std::optional<Packet> StandInHub::receive(int timeoutMs) {
  // client_ is updated before parse() runs, so even a datagram that throws as too short changes
  // where replies go.
  auto d = listener_.receive(timeoutMs, &client_);
  if (!d) return std::nullopt;
  return parse(*d);
}

// Looks by receiving: a datagram that is there gets taken off the queue and dropped, without its
// sender becoming the client.
bool StandInHub::nothingQueued() const { return !listener_.receive(0); }

void StandInHub::send(const Bytes& datagram) { connection_.sendTo(datagram, client_); }

void StandInHub::sendFromListener(const Bytes& datagram) { listener_.sendTo(datagram, client_); }

void StandInHub::acceptConnect(uint32_t slot) {
  auto request = receive();
  if (!request || request->type != 0) throw std::runtime_error("no connect request");
  // The answer leaves from connection_, so the client sees it come from another port than the one
  // it wrote to.
  send(packet(0, nextSequence++, le32(slot), 1));
}

}  // namespace qntest
