// The host object of the call engine: the call-state handler with the host operations
// of this process. Datagrams leave as core messages to the codec process (71, or 70
// with a local port); notifications become core messages. One per process, on the run
// function's stack.
#pragma once

#include <cstdint>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "app/common/IPClogger.h"
#include "app/common/SharedNames.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"

// The last value of system variable 28 (STREAMIFC) from the core.
extern int32_t streamIfc;
// The local port of the last RVCP datagram received, or sent from a given port.
extern uint16_t lastLocalPort;

class MyTelephony : public CIpTelephonyStateHdlr {
 public:
  static constexpr int kCodecClientType = QNNclientType::kCodec;

  MyTelephony(IPClogger& log, TelephonyLoggerClient& logLink);
  ~MyTelephony() override;

  int notifyHost(const HostNotification& notification) override;
  // The same from the notification's parts: number, data block, address and port.
  int notifyHost(uint32_t number, const void* data, uint32_t length, uint32_t ip, uint32_t port);
  int sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                       uint16_t localPort) override;
  int sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) override;

  void setCoreClient(QNTudpClient* client) { coreClient_ = client; }
  QNTudpClient* coreClient() const { return coreClient_; }
  IPClogger& log() { return log_; }

 protected:
  // Sends one finished core message; the result of QNTudpClient::sendMsg, or -1 without
  // a core link.
  virtual int sendCoreMessage(QNTudpcommMsg& msg, int destination);

 private:
  int sendToCodec(uint32_t code, const uint8_t* data, int length, uint32_t ip, uint16_t port,
                  const uint16_t* localPort);

  IPClogger& log_;
  QNTudpClient* coreClient_ = nullptr;
};
