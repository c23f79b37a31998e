// A datagram socket with a remembered destination and the address of the last sender,
// so that a server can answer whoever spoke last. Not a message protocol: the
// core-link client and the UDP text device are built on it. Operations that need a
// descriptor create one when there is none (-8598 when that fails).
#pragma once

#include <cstdint>

#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/net/QNTsocketBase.h"

class QNTudpSocket : public QNTsocketBase {
 public:
  QNTudpSocket() = default;

  // A dotted quad as it is, any other name resolved (-8591); null gives 0.0.0.0;
  // port above 65535: -8587.
  [[nodiscard]] int setDestinationHost(const char* name, uint32_t port);
  int setDestination(const QNTinetAddr& end);
  // Host-order address; a port above 65535 keeps the current destination port.
  int setDestinationAddr(uint32_t hostOrderAddress, uint32_t port);
  // A socket of the address's family when none is open; -1 when it has no family.
  int openTo(const QNTsockAddr& destination);
  // openTo, then address reuse and bind to local (-8596).
  [[nodiscard]] int openBound(const QNTsockAddr& destination, const QNTsockAddr& local);
  // The last sender becomes the destination; -8583 before any datagram arrived.
  [[nodiscard]] int replyToSender();
  [[nodiscard]] int bindAddr(const QNTsockAddr& address, bool dualStack);
  // Modes as QNTtcpSocket::listenPort.
  int bindPort(uint16_t port, int mode);
  [[nodiscard]] int joinGroup(const QNTsockAddr& group, const QNTsockAddr& local);

  // One datagram to the destination; the system result (lastErrno kept on failure).
  int sendDatagram(const void* data, int length);
  // One datagram, waiting at most timeoutUs (negative: receive at once, blocking per
  // the mode): the byte count, 0 on time-out, a negative result on failure, -8590
  // when closed. A datagram sets lastSender.
  [[nodiscard]] int receiveDatagram(void* buffer, int length, int64_t timeoutUs);
  // One datagram if one is waiting, never waiting whatever the mode: as receiveDatagram,
  // with 0 when none is there.
  [[nodiscard]] int receiveDatagramNow(void* buffer, int length);
  // The datagrams waiting now, in order of arrival and at most count (up to kMaxBatch)
  // of them, with one system call, never waiting whatever the mode: datagram i goes into
  // buffers[i] (length bytes at most, the rest cut off), its byte count into lengths[i]
  // and its sender into senders[i]. The number received, 0 when none is there, a
  // negative result on failure, -8590 when closed. The last one sets lastSender.
  static constexpr int kMaxBatch = 16;
  [[nodiscard]] int receiveDatagramsNow(uint8_t* const* buffers, int length, int count,
                                        int* lengths, QNTsockAddr* senders);

  const QNTsockAddr& destination() const { return destination_; }
  const QNTsockAddr& lastSender() const { return lastSender_; }
  int lastErrno() const { return lastErrno_; }

 protected:
  int ensureOpen(bool ipv6);

  QNTsockAddr destination_;
  QNTsockAddr lastSender_;
  int lastErrno_ = 0;

 private:
  int bindMode(uint16_t port, int mode);
  int receiveFrom(void* buffer, int length, int flags);
};
