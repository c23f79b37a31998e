// The stop receiver of the updater's status server loop: a UDP socket on the loop that
// sets its stop flag when the stop token (kSelTermToken, exactly its bytes) arrives,
// from a loopback sender only when asked. sendToken is the other end, used by the main
// thread at the end of the run.
#pragma once

#include <cstdint>

#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/net/QNTudpSocket.h"
#include "QNFTlib/select/QNTselRcv.h"

class QNTselFDSET;

class QNTselTerminator : public QNTselRcv {
 public:
  static constexpr int kDefaultPort = 65535;
  static constexpr int kMaxDatagram = 200;

  // port -1: kDefaultPort.
  QNTselTerminator(int32_t port, bool loopbackOnly);

  // Binds the port on the any-address (modes of QNTtcpSocket::listenPort) and watches
  // it on loop: 0, or the bind's code.
  int open(QNTselFDSET& loop, int mode);
  bool onReceive(int64_t now) override;
  // The stop flag; sender (if given) gets the last token's sender.
  bool isStopped(QNTsockAddr* sender = nullptr) const;
  // The token as one datagram to the address (host order) and the port: 0 when every
  // byte went out, -1 when not, or the socket's code.
  int sendToken(uint32_t hostOrderAddress) const;

  uint16_t port() const { return static_cast<uint16_t>(port_ < 0 ? kDefaultPort : port_); }

 private:
  bool stopped_ = false;
  bool loopbackOnly_;
  int32_t port_;
  QNTudpSocket socket_;
  QNTsockAddr sender_;
};
