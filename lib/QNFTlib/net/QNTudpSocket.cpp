/*
 * Sends and receives single datagrams on one descriptor, which is created on demand for sending
 * and anew for binding. The destination setters and openTo() fill destination_, which
 * sendDatagram() uses; the receive calls fill lastSender_, and replyToSender() copies that into
 * destination_, so a server receives, calls replyToSender() and sends. Receiving opens nothing and
 * gives kNotOpen on a closed socket, so an opening, binding or sending call has to come first.
 * Failed send, receive and bind calls leave their errno in lastErrno_.
 */
#include "QNFTlib/net/QNTudpSocket.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/net/QNTresolveHost.h"
#include "QNFTlib/net/QNTtcpSocket.h"

int QNTudpSocket::ensureOpen(bool ipv6) { return open(true, ipv6, true); }

int QNTudpSocket::setDestinationHost(const char* name, uint32_t port) {
  int result = ensureOpen(false);
  if (result < 0) return result;
  // The range check and the lookup both come before setIPv4(), so a failure in either leaves the
  // earlier destination in force.
  if (port > 65535) return QNNnetError::kPortRange;
  uint32_t address = 0;
  result = QNThostToIPv4(name, &address);
  if (result < 0) return result;
  destination_.setIPv4(address, port);
  return 0;
}

int QNTudpSocket::setDestination(const QNTinetAddr& end) {
  int result = ensureOpen(false);
  if (result < 0) return result;
  destination_.setInet(end);
  return 0;
}

int QNTudpSocket::setDestinationAddr(uint32_t hostOrderAddress, uint32_t port) {
  int result = ensureOpen(false);
  if (result < 0) return result;
  destination_.setIPv4(hostOrderAddress, port);
  return 0;
}

int QNTudpSocket::openTo(const QNTsockAddr& destination) {
  int result = ensureOpen(destination.family() == QNTsockAddr::kFamilyIPv6);
  if (result < 0) return result;
  if (!destination.hasFamily()) return -1;
  destination_.copy(destination);
  return 0;
}

int QNTudpSocket::openBound(const QNTsockAddr& destination, const QNTsockAddr& local) {
  int result = openTo(destination);
  if (result < 0) return result;
  // Address reuse counts only when it is set before bind. A failure of either step is reported as
  // kBindFailed.
  if (setReuseAddr(true) < 0 || ::bind(descriptor_, local.sys(), local.sysLength()) < 0) {
    lastErrno_ = errno;
    return QNNnetError::kBindFailed;
  }
  return 0;
}

int QNTudpSocket::replyToSender() {
  if (!lastSender_.hasFamily()) return QNNnetError::kNoSender;
  destination_.copy(lastSender_);
  return 0;
}

int QNTudpSocket::bindAddr(const QNTsockAddr& address, bool dualStack) {
  bool ipv6 = address.family() == QNTsockAddr::kFamilyIPv6;
  // Checked before close(), so a bad argument leaves the present socket as it was, whereas
  // joinGroup() closes first. Dual stack needs an IPv6 address, since only an IPv6 socket can
  // serve both families.
  if (!address.hasFamily() || (dualStack && !ipv6)) return QNNnetError::kBadArgument;
  close();
  if (open(true, ipv6, false) < 0) {
    lastErrno_ = errno;
    return QNNnetError::kSocketFailed;
  }
  if (ipv6) {
    // Set in both cases because the system-wide default may be either, and before bind because the
    // option cannot be changed afterwards.
    int only = dualStack ? 0 : 1;
    if (setOption(IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) < 0) {
      close();
      return QNNnetError::kOptionFailed;
    }
  }
  if (::bind(descriptor_, address.sys(), address.sysLength()) < 0) {
    // Saved before close(), which may overwrite errno.
    lastErrno_ = errno;
    close();
    return QNNnetError::kBindFailed;
  }
  return 0;
}

// Modes below kModeIPv6Only bind IPv4 alone. From there on IPv6 is bound, dual-stack unless the
// mode is kModeIPv6Only; only kModeDualStackOrIPv4 tries again with IPv4 when that fails, for
// instance on a system without IPv6.
int QNTudpSocket::bindPort(uint16_t port, int mode) {
  if (mode < QNTtcpSocket::kModeIPv6Only) return bindAddr(QNTsockAddr::anyIPv4(port), false);
  int result = bindAddr(QNTsockAddr::anyIPv6(port), mode != QNTtcpSocket::kModeIPv6Only);
  if (result < 0 && mode == QNTtcpSocket::kModeDualStackOrIPv4)
    result = bindAddr(QNTsockAddr::anyIPv4(port), false);
  return result;
}

int QNTudpSocket::joinGroup(const QNTsockAddr& group, const QNTsockAddr& local) {
  close();
  bool groupV6 = group.family() == QNTsockAddr::kFamilyIPv6;
  bool localV6 = local.family() == QNTsockAddr::kFamilyIPv6;
  if (!group.hasFamily() || !local.hasFamily() || groupV6 != localV6)
    return QNNnetError::kBadArgument;
  // Of the local address's family, so that an IPv6 group gets as far as its bind.
  if (open(true, localV6, false) < 0) return QNNnetError::kSocketFailed;
  if (::bind(descriptor_, local.sys(), local.sysLength()) < 0) {
    lastErrno_ = errno;
    return QNNnetError::kBindFailed;
  }
  if (groupV6) return -1;
  ip_mreq membership{};
  membership.imr_multiaddr.s_addr = htonl(group.ipv4());
  // INADDR_ANY leaves the choice of the interface to the system; the address in local is used only
  // for the bind above.
  membership.imr_interface.s_addr = htonl(INADDR_ANY);
  if (setOption(IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) < 0) {
    lastErrno_ = errno;
    return QNNnetError::kOptionFailed;
  }
  return 0;
}

int QNTudpSocket::sendDatagram(const void* data, int length) {
  if (length < 0) return -1;
  int opened = ensureOpen(destination_.family() == QNTsockAddr::kFamilyIPv6);
  if (opened < 0) return opened;
  socklen_t addressLength = destination_.sysLength();
  ssize_t sent = ::sendto(descriptor_, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                          addressLength > 0 ? destination_.sys() : nullptr, addressLength);
  if (sent < 0) {
    lastErrno_ = errno;
    return -1;
  }
  return static_cast<int>(sent);
}

int QNTudpSocket::receiveDatagram(void* buffer, int length, int64_t timeoutUs) {
  if (!isOpen()) return QNNnetError::kNotOpen;
  if (length < 0) return -1;
  if (timeoutUs >= 0) {
    // An empty datagram also ends in 0, so the result alone does not tell it from a time-out.
    int ready = waitFor(descriptor_, POLLIN, timeoutUs);
    if (ready <= 0) return ready;
  }
  return receiveFrom(buffer, length, 0);
}

int QNTudpSocket::receiveDatagramNow(void* buffer, int length) {
  if (!isOpen()) return QNNnetError::kNotOpen;
  if (length < 0) return -1;
  const int n = receiveFrom(buffer, length, MSG_DONTWAIT);
  // With MSG_DONTWAIT an empty queue shows up as an error, which becomes 0 here; lastErrno_ still
  // holds EAGAIN then.
  return n < 0 && (lastErrno_ == EAGAIN || lastErrno_ == EWOULDBLOCK) ? 0 : n;
}

int QNTudpSocket::receiveDatagramsNow(uint8_t* const* buffers, int length, int count, int* lengths,
                                      QNTsockAddr* senders) {
  if (!isOpen()) return QNNnetError::kNotOpen;
  if (length < 0) return -1;
  // A caller asking for 40 gets at most 16 and has to call again for the rest.
  if (count > kMaxBatch) count = kMaxBatch;
  if (count <= 0) return 0;
  mmsghdr headers[kMaxBatch] = {};
  iovec parts[kMaxBatch];
  for (int i = 0; i < count; ++i) {
    senders[i].clear();
    parts[i].iov_base = buffers[i];
    parts[i].iov_len = static_cast<size_t>(length);
    headers[i].msg_hdr.msg_iov = &parts[i];
    headers[i].msg_hdr.msg_iovlen = 1;
    // The kernel writes each sender straight into the caller's record, which is why the records
    // are cleared first and their full size is given as room.
    headers[i].msg_hdr.msg_name = senders[i].sysBuffer();
    headers[i].msg_hdr.msg_namelen = QNTsockAddr::kSysRecordSize;
  }
  const int n =
      ::recvmmsg(descriptor_, headers, static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
  if (n < 0) {
    lastErrno_ = errno;
    return lastErrno_ == EAGAIN || lastErrno_ == EWOULDBLOCK ? 0 : -1;
  }
  for (int i = 0; i < n; ++i) lengths[i] = static_cast<int>(headers[i].msg_len);
  if (n > 0) lastSender_.copy(senders[n - 1]);
  return n;
}

int QNTudpSocket::receiveFrom(void* buffer, int length, int flags) {
  QNTsockAddr sender;
  socklen_t senderLength = QNTsockAddr::kSysRecordSize;
  ssize_t n = ::recvfrom(descriptor_, buffer, static_cast<size_t>(length), flags,
                         sender.sysBuffer(), &senderLength);
  if (n < 0) {
    lastErrno_ = errno;
    return -1;
  }
  // An empty datagram leaves lastSender_ at the sender before it.
  if (n > 0) lastSender_.copy(sender);
  return static_cast<int>(n);
}
