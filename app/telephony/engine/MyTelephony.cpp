/*
 * Carries the handler's outgoing datagrams to the codec process as core messages. Both send
 * operations meet in sendToCodec() and differ in message code and in whether a local port is
 * included. The two globals are shared with MyUdpClient, which sets them from incoming messages.
 */
#include "app/telephony/engine/MyTelephony.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"

int32_t streamIfc = 0;
uint16_t lastLocalPort = 0;

MyTelephony::MyTelephony(IPClogger& log, TelephonyLoggerClient& logLink) : CIpTelephonyStateHdlr(logLink), log_(log) {}

MyTelephony::~MyTelephony() = default;

int MyTelephony::notifyHost(const HostNotification& /*notification*/) {
  // The notifications' core messages are added with the handler's reports.
  return 0;
}

int MyTelephony::sendToCodec(uint32_t code, const uint8_t* data, int length, uint32_t ip, uint16_t port,
                             const uint16_t* localPort) {
  // Without a core client the datagram is dropped, and the result is 0 as well.
  if (coreClient_ == nullptr) return 0;
  QNTudpcommMsg msg(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  // Field order is part of the message: the data starts 10 bytes after the header, or 12 with a
  // local port.
  msg.putU32(code).putU32(ip).putU16(port);
  if (localPort != nullptr) msg.putU16(*localPort);
  if (data != nullptr && length > 0) msg.putBlock(data, length);
  coreClient_->sendMsg(msg, kCodecClientType);
  return 0;
}

int MyTelephony::sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) {
  return sendToCodec(kMsgRvcpToCodec, data, length, ip, port, nullptr);
}

int MyTelephony::sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port, uint16_t localPort) {
  lastLocalPort = localPort;
  return sendToCodec(kMsgRvcpPacket, data, length, ip, port, &localPort);
}
