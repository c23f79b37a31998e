/*
 * Opens the socket towards the sender, then sends one connect-type packet; a negative socket code
 * ends it before sending.
 */
#include "QNFTlib/hub/ServerCliDummy.h"

#include "QNFTlib/corelink/QNTudpcommHeader.h"

int ServerCliDummy::sendRefusal(const QNTsockAddr& sender, QNTudpcommMsg& msg) {
  const int opened = openSocket(sender);
  if (opened < 0) return opened;
  return sendPacket(msg, QNTudpcommHeader::kConnect, QNTudpcommHeader::kControlDestination, 0);
}
