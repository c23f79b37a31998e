// The server's master copy of the phonebook: stored from every message 25, handed to
// the processes that show or store it, and, as its RVCP entries, to the call engine.
#include "MyClient.h"
#include "MyServer.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"

namespace {

bool isBuddyListReceiver(int type) {
  return type == QNNclientType::kUI || type == QNNclientType::kStorage ||
         type == QNNclientType::kHTML || type == QNNclientType::kPortman;
}

}  // namespace

// The message goes out to the other clients as it came, before the decode, so they get it whatever
// the decode's result is. The sender is left out, since it holds this list already. The stored
// book is emptied before the decode, so an error result does not bring the old entries back.
void MyServer::onBuddyList(MyClient& from, QNTudpcommMsg& msg) {
  const QNTudpServerCli* sender = &from;
  for (int slot = 0; slot < maxClients(); ++slot) {
    QNTudpServerCli* client = clientAt(slot);
    if (client != nullptr && client != sender && isAdmitted(*client) &&
        isBuddyListReceiver(client->clientType()))
      (void)client->sendMsg(msg, 0);
  }
  phonebook_.clear();
  const int result = phonebook_.decode(msg);
  QNTastrs text;
  text << "Stored buddy list, " << phonebook_.count() << " buddies , result = " << result;
  logLine(text);
  sendTelephonyBuddyList();
}

void MyServer::sendBuddyList(QNTudpServerCli& to) {
  QNTudpcommMsg& msg = newMsg();
  msg.putU32(ipd_core_buddyList);
  phonebook_.encode(msg);
  (void)to.sendMsg(msg, 0);
}

// Picks the first telephony client that is admitted: one still waiting for its login at slot 2 is
// passed over and the search goes on from slot 2. Without an admitted one nothing is encoded.
void MyServer::sendTelephonyBuddyList() {
  QNTudpServerCli* telephony = nullptr;
  for (int slot = findClientOfType(QNNclientType::kTelephony, -1);
       slot >= 0 && telephony == nullptr;
       slot = findClientOfType(QNNclientType::kTelephony, slot)) {
    QNTudpServerCli* client = clientAt(slot);
    if (client != nullptr && isAdmitted(*client)) telephony = client;
  }
  if (telephony == nullptr) return;
  QNTudpcommMsg& msg = newMsg();
  msg.putU32(ipd_tel_buddyList);
  // A result of 0 or less from the encoding means that no message is sent.
  if (phonebook_.encodeForTelephony(msg) > 0) (void)telephony->sendMsg(msg, 0);
}
