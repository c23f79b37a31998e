#include "LogCapture.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "app/telephony/engine/TelephonyLoggerClient.h"

namespace qntest {

namespace {
// asctime's text without its newline, and the blank behind it.
constexpr size_t kStampLength = 25;
constexpr size_t kHeader = 8;
}  // namespace

LogCapture::LogCapture() {
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  int size = 4 << 20;
  ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  const uint16_t port = ntohs(address.sin_port);
  // Answers the link's registration with OK.
  std::thread server([this] {
    pollfd p{socket_, POLLIN, 0};
    if (::poll(&p, 1, 3000) != 1) return;
    uint8_t request[8192];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(socket_, request, sizeof request, 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < static_cast<ssize_t>(kHeader)) return;
    uint8_t reply[kHeader + 2] = {0x2A, 0, 0, 0, 0, 0, 0, 0, 'O', 'K'};
    ::sendto(socket_, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
  });
  TelephonyLoggerClient& link = processLogLink();
  link.open(0);
  connected_ = link.connect("127.0.0.1", port, 3000) == 0;
  server.join();
}

LogCapture::~LogCapture() {
  TelephonyLoggerClient& link = processLogLink();
  if (connected_) link.disconnect();
  link.closeSocket();
  if (socket_ >= 0) ::close(socket_);
}

void LogCapture::drain() {
  uint8_t datagram[8192];
  for (;;) {
    const ssize_t n = ::recv(socket_, datagram, sizeof datagram, MSG_DONTWAIT);
    if (n <= 0) return;
    const std::string bytes(reinterpret_cast<const char*>(datagram), static_cast<size_t>(n));
    if (bytes.size() < kHeader + 3 || bytes.compare(kHeader, 3, "MSG") != 0) continue;
    const std::string payload = bytes.substr(kHeader + 3);
    pending_.push_back(payload.size() > kStampLength ? payload.substr(kStampLength) : "");
  }
}

std::vector<std::string> LogCapture::lines() {
  drain();
  std::vector<std::string> out;
  out.swap(pending_);
  return out;
}

bool LogCapture::has(const std::string& text) {
  drain();
  for (const std::string& line : pending_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace qntest
