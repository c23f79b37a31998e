// The applet relay of the web process, on TCP port 7177: for now it listens and closes
// every connection it accepts. It sees every core-link message first and will hand the
// meter block to the applet. Not thread-safe: the select loop's thread owns it.
#pragma once
#include <cstdint>

#include "QNFTlib/net/QNTtcpSocket.h"
#include "QNFTlib/select/QNTselRcv.h"

class IPClogger;
class QNTudpClient;
class QNTudpcommMsg;

class MyJavaSock : public QNTselRcv {
 public:
  static constexpr uint16_t kPort = 7177;
  MyJavaSock(IPClogger& log, uint16_t port);
  bool listening() const { return listening_; }
  int fd() const { return socket_.descriptor(); }
  bool onReceive(int64_t now) override;
  // Every core-link message passes here before the client reads it.
  void offer(QNTudpcommMsg& message);
  void setCoreClient(QNTudpClient* client) { coreClient_ = client; }
  void setMeterBlock(const void* block) { meterBlock_ = block; }
  void cancelTimer() {}

 private:
  IPClogger* log_;
  QNTtcpSocket socket_;
  QNTudpClient* coreClient_ = nullptr;
  const void* meterBlock_ = nullptr;
  bool listening_ = false;
};
