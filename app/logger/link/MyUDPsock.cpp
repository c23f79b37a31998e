#include "app/logger/link/MyUDPsock.h"

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/select/QNTselectSet.h"
#include "app/logger/link/MyTCPsock.h"
#include "app/logger/store/QNTlogger.h"

MyUDPsock::MyUDPsock(uint16_t port, QNTlogger& store, MyTCPsock* link)
    : store_(store), link_(link) {
  (void)bindPort(port, QNTtcpSocket::kModeDualStackOrIPv4);  // isOpen() tells the caller
  if (!isOpen()) return;
  // Room for a burst of lines while the loop writes a dump; beyond the system's limit
  // only with the right to raise it, else as much as the limit allows.
  const int room = kReceiveRoom;
  if (setOption(SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0)
    (void)setOption(SOL_SOCKET, SO_RCVBUF, &room, sizeof room);  // the default stays otherwise
}

void MyUDPsock::addToSelect(QNTselectSet& set, int64_t /*nowUs*/) {
  if (isOpen()) set.add(descriptor(), this, QNTselectSet::kRead);
}

bool MyUDPsock::isLocalSender(const QNTsockAddr& sender) {
  if (sender.isLoopback()) return true;
  // A dual-stack socket sees 127.0.0.1 as ::ffff:127.0.0.1.
  if (sender.family() != QNTsockAddr::kFamilyIPv6) return false;
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(sender.sys());
  static constexpr uint8_t kMappedLoopback[16] = {0, 0, 0,    0,    0,   0, 0, 0,
                                                  0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
  return std::memcmp(v6->sin6_addr.s6_addr, kMappedLoopback, sizeof kMappedLoopback) == 0;
}

void MyUDPsock::onReceive() {
  // A few datagrams per event, so that a flood costs fewer waits.
  for (int i = 0; i < kDatagramsPerEvent; ++i) {
    const int n = receiveDatagramNow(buffer_.data(), static_cast<int>(buffer_.size()));
    if (n <= 0) return;
    (void)takeDatagram(buffer_.data(), n, lastSender());
  }
}

int MyUDPsock::takeDatagram(const char* data, int n, const QNTsockAddr& sender) {
  pending_.clear();
  // A longer datagram was cut by the receive: whatever its 1400th byte, it is no line.
  if (n <= 0 || n > kMaxDatagram || !isLocalSender(sender)) return kDropped;
  if (data[n - 1] != '\0') return kDropped;
  pending_.assign(data, n - 1);
  if (pending_.isEmpty()) return kDropped;
  store_.addLine(pending_, QNTlogger::Origin::udp);
  pending_.clear();
  if (link_ != nullptr) link_->wakeSend();
  return kLine;
}
