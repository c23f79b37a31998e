/*
 * Gives the tests plain UDP sockets for the wire side, a reader for the messages that reach an
 * attached client, and builders for expected bytes. Addresses and ports are in host order for
 * callers and are converted at the socket calls. waitCode consumes whatever it skips, so codes
 * must be asked for in the order they arrive.
 */
#include "StandInFixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qntest {

WirePeer::WirePeer(uint32_t address, uint16_t port) {
  fd_ = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(address);
  EXPECT_EQ(0, bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at));
  // The address is read back after binding, so that port() is right even for port 0, where the
  // system picks one.
  socklen_t size = sizeof at;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size);
  port_ = ntohs(at.sin_port);
}

WirePeer::~WirePeer() { close(fd_); }

void WirePeer::sendTo(uint32_t address, uint16_t port, const std::string& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  EXPECT_EQ(
      static_cast<ssize_t>(bytes.size()),
      sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to));
}

bool WirePeer::receive(std::string& bytes, uint32_t& fromAddress, uint16_t& fromPort,
                       int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) != 1) return false;
  // Larger than the biggest UDP payload, so no datagram is cut.
  char buffer[70000];
  sockaddr_in from{};
  socklen_t size = sizeof from;
  const ssize_t n =
      recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
  if (n < 0) return false;
  bytes.assign(buffer, static_cast<size_t>(n));
  fromAddress = ntohl(from.sin_addr.s_addr);
  fromPort = ntohs(from.sin_port);
  return true;
}

std::string waitCode(QNTudpClient& client, uint32_t code, int timeoutMs) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < limit) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        limit - std::chrono::steady_clock::now());
    // Less than a millisecond left rounds down to 0; the lower bound of 1 still gives the client a
    // real wait.
    const std::string message =
        nextMessage(client, static_cast<int>(std::max<int64_t>(1, left.count())));
    if (message.size() >= 4 && readU32(message) == code) return message.substr(4);
  }
  return "<none>";
}

std::string rvcpDatagram(size_t n, char fill) {
  std::string bytes(n, fill);
  bytes.replace(0, 8, std::string("\x00\x7f\x00\x01RVCP", 8));
  return bytes;
}

// Low byte first: 9150 is 0x23BE and becomes BE 23.
std::string u16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }

}  // namespace qntest
