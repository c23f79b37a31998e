/*
 * Opens one blocking TCP connection, writes command texts to it and moves received bytes into the
 * free part of the base's buffer. The methods share socket_, which is -1 while nothing is open, so
 * connect has to succeed before sendLine or receive can work. In readReplies, receive fills the
 * buffer, nextLine takes lines out of it and parseLine turns them into records.
 */
#include "QNFTlib/tessline/QNTtlDriverTCP.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QNFTlib/tessline/QNTtlDriverErrors.h"

QNTtlDriverTCP::~QNTtlDriverTCP() { close(); }

int QNTtlDriverTCP::connect() { return connect(static_cast<uint32_t>(INADDR_LOOPBACK)); }

int QNTtlDriverTCP::connect(const char* dottedAddress) {
  in_addr a{};
  // A null or unreadable text becomes INADDR_NONE, all ones, which the byte swap below leaves
  // unchanged.
  if (dottedAddress == nullptr || inet_aton(dottedAddress, &a) == 0) a.s_addr = INADDR_NONE;
  return connect(static_cast<uint32_t>(ntohl(a.s_addr)));
}

int QNTtlDriverTCP::connect(uint32_t address) {
  if (socket_ >= 0) return kTlAlreadyConnected;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kTlNoSocket;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port_));
  to.sin_addr.s_addr = htonl(address);
  int r;
  do {
    r = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    ::close(fd);
    return kTlConnectFailed;
  }
  // Stored only after success, so a failed attempt leaves the object unconnected and connect can
  // be called again.
  socket_ = fd;
  return 0;
}

int QNTtlDriverTCP::close() {
  if (socket_ < 0) return socket_;
  const int r = ::close(socket_);
  socket_ = -1;
  return r;
}

int QNTtlDriverTCP::sendLine(const char* text) {
  if (socket_ < 0 || text == nullptr) return kTlNotSent;
  const size_t length = std::strlen(text);
  size_t done = 0;
  // One send may take only part of the text: of 10 bytes with 6 taken, the next round offers the
  // remaining 4.
  while (done < length) {
    const ssize_t n = ::send(socket_, text + done, length - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close();
      return kTlNotSent;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

int QNTtlDriverTCP::receive(int64_t timeoutUs) {
  int space = 0;
  char* into = receiveSpace(space);
  if (into == nullptr) return kTlFull;
  if (socket_ < 0) return kTlReceiveFailed;
  // A negative time-out skips select, so recv itself blocks; 2500000 µs becomes 2 s and 500000 µs.
  if (timeoutUs >= 0) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval wait{static_cast<time_t>(timeoutUs / 1'000'000),
                 static_cast<suseconds_t>(timeoutUs % 1'000'000)};
    const int ready = ::select(socket_ + 1, &readable, nullptr, nullptr, &wait);
    if (ready == 0) return 0;
    if (ready < 0) return kTlReceiveFailed;
  }
  ssize_t n;
  do {
    n = ::recv(socket_, into, static_cast<size_t>(space), 0);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return kTlClosed;
  if (n < 0) return kTlReceiveFailed;
  if (!externalFill_) commitReceived(static_cast<int>(n));
  return static_cast<int>(n);
}

int QNTtlDriverTCP::readReplies(QNTvector2<QNTtlReply>& replies, int wanted) {
  replies = QNTvector2<QNTtlReply>();
  for (;;) {
    const int n = receive(-1);
    if (n == kTlFull || n == kTlClosed || n == kTlReceiveFailed) return n;
    char line[kReplyLineMax + 1];
    int length;
    // One read can bring several lines or part of one, so complete lines are drained before
    // reading on; the vector may end up with more than wanted.
    while ((length = nextLine(line, sizeof line)) > 0) {
      QNTtlReply reply;
      if (const int e = parseLine(reply, line)) return e;
      replies.add(reply);
    }
    if (length < 0) return length;
    if (replies.count() >= wanted) return 0;
    int space = 0;
    if (receiveSpace(space) == nullptr) return kTlFull;
  }
}
