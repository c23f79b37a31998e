/*
 * Owns one socket descriptor and wraps the system calls on it: opening, options, sending,
 * receiving and address queries. A descriptor enters through open(), adoptDescriptor() or
 * takeOver(), leaves through close() or release(), and is closed by the destructor if still held.
 * blocking_ mirrors the descriptor's mode and travels with it in takeOver(). Results share one
 * int: counts are zero or more, while failures are negative, either a plain -1 or a code from the
 * network error bands.
 */
#include "QNFTlib/net/QNTsocketBase.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <pthread.h>
#include <sys/sendfile.h>
#include <sys/uio.h>
#include <unistd.h>

#include "QNFTlib/net/QNTnetErrors.h"
#include "platform/netif/NetInterfaces.h"

namespace {

// IP, UDP and Ethernet headers between an interface's MTU and the payload we may send.
constexpr int kMtuOverhead = 42;

}  // namespace

QNTsocketBase::~QNTsocketBase() { close(); }

int QNTsocketBase::open(bool datagram, bool ipv6, bool allowOpen) {
  // With allowOpen the existing socket is kept as it is, even if its type or family differs from
  // the one asked for.
  if (isOpen()) return allowOpen ? 0 : QNNnetError::kAlreadyOpen;
  int fd =
      ::socket(ipv6 ? AF_INET6 : AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  if (fd < 0) return QNNnetError::kSocketFailed;
  adoptDescriptor(fd);
  return 0;
}

int QNTsocketBase::close() {
  if (!isOpen()) return 0;
  int result = ::close(descriptor_);
  // The descriptor is forgotten even when close fails. Linux has freed the number by then, and a
  // second close could hit a descriptor opened meanwhile by another thread.
  descriptor_ = -1;
  return result;
}

// The caller owns the returned descriptor from here on, and the destructor will no longer close
// it.
int QNTsocketBase::release() {
  int fd = descriptor_;
  descriptor_ = -1;
  return fd;
}

void QNTsocketBase::takeOver(QNTsocketBase& other) {
  // Without this test close() would shut the very descriptor that release() is meant to hand over.
  if (&other == this) return;
  close();
  descriptor_ = other.release();
  blocking_ = other.blocking_;
}

// The descriptor must be in blocking mode, because the mode is assumed and not read. A descriptor
// already held is overwritten without being closed, so open() calls this only when none is held.
void QNTsocketBase::adoptDescriptor(int fd) {
  descriptor_ = fd;
  blocking_ = true;
}

void QNTsocketBase::setBlocking(bool on) {
  if (on == blocking_) return;
  int flags = ::fcntl(descriptor_, F_GETFL);
  // F_SETFL replaces the status flags, so the current ones are read first and only O_NONBLOCK is
  // changed.
  if (flags >= 0) ::fcntl(descriptor_, F_SETFL, on ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
  blocking_ = on;
}

int QNTsocketBase::setOption(int level, int name, const void* value, socklen_t length) {
  return ::setsockopt(descriptor_, level, name, value, length);
}

int QNTsocketBase::getOption(int level, int name, void* value, socklen_t* length) const {
  return ::getsockopt(descriptor_, level, name, value, length);
}

// Returns the value from before the call, and a negative newValue only reads. On a socket with TTL
// 64, exchangeTtl(5) sets 5 and returns 64, while exchangeTtl(-1) changes nothing.
int QNTsocketBase::exchangeIntOption(int level, int name, int newValue) {
  if (!isOpen()) return QNNnetError::kNotOpen;
  int old = 0;
  socklen_t length = sizeof old;
  int result = getOption(level, name, &old, &length);
  if (result < 0) return result;
  if (newValue >= 0) {
    result = setOption(level, name, &newValue, sizeof newValue);
    if (result < 0) return result;
  }
  return old;
}

int QNTsocketBase::exchangeTtl(int newValue) {
  return exchangeIntOption(IPPROTO_IP, IP_TTL, newValue);
}

int QNTsocketBase::exchangeMulticastTtl(int newValue) {
  return exchangeIntOption(IPPROTO_IP, IP_MULTICAST_TTL, newValue);
}

int QNTsocketBase::getTtl() const { return intOption(IPPROTO_IP, IP_TTL); }

int QNTsocketBase::getMulticastTtl() const { return intOption(IPPROTO_IP, IP_MULTICAST_TTL); }

int QNTsocketBase::intOption(int level, int name) const {
  int value = 0;
  socklen_t length = sizeof value;
  return getOption(level, name, &value, &length) < 0 ? -1 : value;
}

int QNTsocketBase::setLinger(bool graceful) {
  linger option{};
  // Linger switched on with a time of 0 makes close() on a TCP connection discard unsent data and
  // reset it. Switched off, close() returns at once and the system still delivers what is queued.
  option.l_onoff = graceful ? 0 : 1;
  option.l_linger = 0;
  return setOption(SOL_SOCKET, SO_LINGER, &option, sizeof option);
}

int QNTsocketBase::setReuseAddr(bool on) {
  int value = on ? 1 : 0;
  return setOption(SOL_SOCKET, SO_REUSEADDR, &value, sizeof value);
}

int QNTsocketBase::setLowDelay() {
  int value = IPTOS_LOWDELAY;
  return setOption(IPPROTO_IP, IP_TOS, &value, sizeof value);
}

int QNTsocketBase::setDontFragment(bool on) {
  // With IP_PMTUDISC_DO a datagram larger than the path MTU is refused, not fragmented.
  // IP_PMTUDISC_DONT allows fragments.
  int value = on ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT;
  return setOption(IPPROTO_IP, IP_MTU_DISCOVER, &value, sizeof value);
}

int QNTsocketBase::getMtuPayload(const char* interfaceName) const {
  if (interfaceName == nullptr) return 0;
  int mtu = platform::netInterfaces().mtu(interfaceName);
  // An MTU of 1500 gives a payload of 1458, and setMtuPayload() with 1458 sets 1500 again.
  return mtu < 0 ? 0 : mtu - kMtuOverhead;
}

int QNTsocketBase::setMtuPayload(const char* interfaceName, int payload) {
  if (interfaceName == nullptr) return -1;
  int mtu = platform::netInterfaces().mtu(interfaceName);
  // The current MTU serves only to show that the interface can be queried, and its value is not
  // used further.
  if (mtu < 0) return -1;
  return platform::netInterfaces().setMtu(interfaceName, payload + kMtuOverhead) < 0 ? -1 : 0;
}

namespace {

// What a send gave: the bytes sent, 0 when the socket takes none now, -1 on an error.
int sentCount(ssize_t sent) {
  if (sent < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  return static_cast<int>(sent);
}

}  // namespace

// A peer that reset the connection must not end the process with SIGPIPE.
int QNTsocketBase::send(const void* data, int length, int flags) {
  // A negative length would turn into a huge size_t in the call below.
  if (length < 0) return -1;
  // The count can be smaller than length, and the caller then has to send the rest.
  return sentCount(::send(descriptor_, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL));
}

int QNTsocketBase::sendPair(const void* first, int firstLength, const void* second,
                            int secondLength) {
  if (firstLength < 0 || secondLength < 0) return -1;
  // The count must fit the result.
  if (secondLength > INT_MAX - firstLength) secondLength = INT_MAX - firstLength;
  // iovec has no const pointer, but sendmsg only reads the pieces. Both go out in one call, so on
  // a datagram socket they form one datagram. The result counts across both: with lengths 12 and
  // 1000, 500 means all of the first and 488 bytes of the second.
  iovec pieces[2] = {{const_cast<void*>(first), static_cast<size_t>(firstLength)},
                     {const_cast<void*>(second), static_cast<size_t>(secondLength)}};
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = 2;
  return sentCount(::sendmsg(descriptor_, &message, MSG_NOSIGNAL));
}

// sendfile has no MSG_NOSIGNAL: SIGPIPE is held back for the call, and one that a closed
// peer raised is taken from the thread again before the old mask returns.
int QNTsocketBase::sendFile(int fd, int64_t offset, int count) {
  if (count < 0 || offset < 0) return -1;
  sigset_t pipe;
  sigset_t old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was pending before the call is not ours and must stay pending. Standard signals
  // do not queue, so afterwards the two could not be told apart.
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  off_t from = static_cast<off_t>(offset);
  // The offset is passed by pointer, so the file's own position is neither used nor moved.
  const ssize_t sent = ::sendfile(descriptor_, fd, &from, static_cast<size_t>(count));
  // Saved at once because sigtimedwait can overwrite errno. Its EAGAIN, for no signal found, would
  // make a broken connection look like a full socket.
  const int error = errno;
  if (sent < 0 && error == EPIPE && !wasPending) {
    // A zero time makes sigtimedwait take a pending signal or return, without waiting.
    const timespec now{};
    sigtimedwait(&pipe, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (sent < 0) return (error == EAGAIN || error == EWOULDBLOCK) ? 0 : -1;
  // Sending 0 bytes of a non-zero count means end of file. A count of 0 returns a plain 0 instead.
  if (sent == 0 && count > 0) return QNNnetError::kFileEnded;
  return static_cast<int>(sent);
}

// A negative timeout waits without limit, and 2500000 becomes 2 s and 500000000 ns. The result is
// also 1 when poll reports an error or hang-up, which the next call on the socket then shows. A
// signal that interrupts the wait gives -1.
int QNTsocketBase::waitFor(int fd, short events, int64_t timeoutUs) {
  pollfd entry{fd, events, 0};
  timespec limit{};
  if (timeoutUs >= 0) {
    limit.tv_sec = static_cast<time_t>(timeoutUs / 1000000);
    limit.tv_nsec = static_cast<long>(timeoutUs % 1000000) * 1000;
  }
  int result = ::ppoll(&entry, 1, timeoutUs >= 0 ? &limit : nullptr, nullptr);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int QNTsocketBase::receive(void* buffer, int length, int64_t timeoutUs) {
  if (length < 0) return -1;
  // A negative timeout skips the wait, so the socket's own mode decides whether recv blocks.
  if (timeoutUs >= 0) {
    int ready = waitFor(descriptor_, POLLIN, timeoutUs);
    if (ready == 0) return QNNnetError::kTimeout;
    if (ready < 0) return ready;
  }
  return static_cast<int>(::recv(descriptor_, buffer, static_cast<size_t>(length), 0));
}

int QNTsocketBase::receiveTimeout(void* buffer, int length, int64_t timeoutUs) {
  int result = receive(buffer, length, timeoutUs);
  // After this mapping 0 stands for a timeout as well as for a closed stream. receive() keeps the
  // two apart.
  return result == QNNnetError::kTimeout ? 0 : result;
}

int QNTsocketBase::receiveNow(void* buffer, int length) {
  if (length < 0) return QNNnetError::kReceiveFailed;
  // Nothing here prevents waiting: the call returns at once only if the socket is in non-blocking
  // mode.
  ssize_t n = ::recv(descriptor_, buffer, static_cast<size_t>(length), 0);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) return QNNnetError::kPeerClosed;
  // No data yet is 0 here, which is why a closed peer needs its own code above.
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  return QNNnetError::kReceiveFailed;
}

QNTsockAddr QNTsocketBase::getPeerAddr() const {
  QNTsockAddr a;
  socklen_t length = QNTsockAddr::kSysRecordSize;
  // A socket that is not open skips the call and returns the empty address from the constructor. A
  // failure, such as a socket without a peer, gives the same family none.
  if (isOpen() && ::getpeername(descriptor_, a.sysBuffer(), &length) < 0) a.clear();
  return a;
}

// After a bind to port 0 this gives the port the system chose.
QNTsockAddr QNTsocketBase::getLocalAddr() const {
  QNTsockAddr a;
  socklen_t length = QNTsockAddr::kSysRecordSize;
  if (isOpen() && ::getsockname(descriptor_, a.sysBuffer(), &length) < 0) a.clear();
  return a;
}
