/*
 * Connects a client process to the hub, passes on only received datagrams long enough to hold a
 * message code, and sends notices.
 */
#include "app/common/HubClient.h"

#include "QNFTlib/corelink/QNTcorelinkErrors.h"
#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "app/common/MessageCodes.h"

int HubClient::connectToHub(const char* host, int64_t timeoutUs) {
  QNTinetAddr address;
  // A host that does not resolve leaves the address unset, and the connect reports it.
  (void)address.setHost(host, QNNhub::kPort);
  QNTsockAddr hub;
  hub.setInet(address);
  return connect(hub, clientType_, timeoutUs);
}

QNTudpcommMsg* HubClient::receive(int64_t timeoutUs) {
  const int received = waitMsg(timeoutUs);
  // Remembered in a flag because the caller gets the same null for a closed hub as for a short
  // datagram.
  if (received == QNNcorelinkError::kServerClosed) serverClosed_ = true;
  return received >= kMinMessage ? &rxMsg() : nullptr;
}

int HubClient::sendNotice(const char* text) {
  TxMsg& msg = newMsg();
  msg.putU32(ipd_core_notice);
  msg.putString(text);
  return msg.send(0);
}
