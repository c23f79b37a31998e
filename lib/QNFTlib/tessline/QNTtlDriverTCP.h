// The routing-daemon driver over TCP: connects to the daemon on the local host (port
// 93), sends command texts and batches, and fills the receive buffer of the driver
// base. Not a reconnecting client: a failed send closes the connection and the owner
// decides what follows.
//
// Sends never raise SIGPIPE and go on until every byte went: a half-sent command
// would glue itself to the next one on the stream.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTvector2.h"
#include "QNFTlib/tessline/QNTtlDriverBase.h"

class QNTtlDriverTCP : public QNTtlDriverBase {
 public:
  static constexpr int kDaemonPort = 93;
  static constexpr int kReplyLineMax = 199;

  explicit QNTtlDriverTCP(bool externalFill = false) : externalFill_(externalFill) {}
  ~QNTtlDriverTCP() override;

  // To 127.0.0.1, to an address in host order, or to a dotted address text.
  int connect();
  int connect(uint32_t address);
  int connect(const char* dottedAddress);
  int close();
  bool connected() const { return socket_ >= 0; }
  int socket() const { return socket_; }

  int sendLine(const char* text) override;
  // Reads what is there into the receive buffer (time-out in µs, negative: blocking):
  // the count read, 0 when nothing came within the time-out, or an error code.
  int receive(int64_t timeoutUs);
  // Reads and parses reply lines until the vector holds at least wanted records.
  int readReplies(QNTvector2<QNTtlReply>& replies, int wanted);

  // The daemon's port; tests point the driver at a port of their own.
  void setPort(int port) { port_ = port; }

 private:
  int32_t socket_ = -1;
  int32_t port_ = kDaemonPort;
  bool externalFill_;
};
