/*
 * Routes a received message by its destination field, to the server's handler or out through
 * another client's sendMsg.
 */
#include "QNFTlib/hub/QNTudpServerCli2.h"

#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/hub/QNTudpServer2.h"

int QNTudpServerCli2::onMessage(QNTudpcommMsg& msg) {
  // Signed, so 0xFFFF becomes -1; 0 means the server itself.
  const auto destination =
      static_cast<int16_t>(QNTudpcommHeader::readFrom(msg.storage()).destination);
  if (!relay_ || destination == 0) return server2_.onMessage(*this, msg);
  QNTudpServerCli* target = server2_.clientAt(server2_.findClientOfType(destination, -1));
  // The outcome of a relayed send is not reported to the sender.
  if (target != nullptr && msg.length() > 0)
    (void)target->sendMsg(msg, static_cast<uint16_t>(clientType()));
  return 0;
}

void QNTudpServerCli2::onRemoved(int, bool deleteMe) {
  // Callers must not use the object afterwards.
  if (deleteMe) delete this;
}
