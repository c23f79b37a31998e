/*
 * Holds a listening socket for the object's whole life and at most one accepted connection, which
 * write() and read() work on. accept() comes first, and calling it again replaces the old
 * connection. A failed setup shows as port_ staying 0.
 */
#include "support/TcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qntest {

TcpPeer::TcpPeer() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      listen(listener_, 4) == 0 && getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port_ = ntohs(a.sin_port);
}

TcpPeer::~TcpPeer() {
  closePeer();
  if (listener_ >= 0) close(listener_);
}

bool TcpPeer::accept() {
  closePeer();
  pollfd p{listener_, POLLIN, 0};
  if (poll(&p, 1, 5000) != 1) return false;
  peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  return peer_ >= 0;
}

void TcpPeer::closePeer() {
  if (peer_ >= 0) close(peer_);
  peer_ = -1;
}

bool TcpPeer::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a connection closed by the other end into a false result, where SIGPIPE
    // would by default end the test process.
    const ssize_t n = send(peer_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string TcpPeer::read(size_t count, int timeoutMs) {
  std::string got;
  char buffer[65536];
  while (got.size() < count) {
    pollfd p{peer_, POLLIN, 0};
    // The timeout starts again after each chunk, so it limits the silence between arrivals and not
    // the whole call.
    if (poll(&p, 1, timeoutMs) != 1) break;
    const ssize_t n = recv(peer_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// The count is out of reach, so only silence, an error or the end of the connection stops the
// read.
std::string TcpPeer::drain(int timeoutMs) { return read(static_cast<size_t>(-1), timeoutMs); }

}  // namespace qntest
