/*
 * Walks the server's slots for sends by type and hands the other calls straight to the server.
 */
#include "MyCallHost.h"

#include "MyServer.h"
#include "QNFTlib/hub/QNTudpServerCli.h"

void MyCallHost::sendToType(int type, QNTudpcommMsg& msg) {
  // Each search starts from the slot found last, so several clients of one type all get the
  // message.
  for (int slot = server_.findClientOfType(type, -1); slot >= 0;
       slot = server_.findClientOfType(type, slot)) {
    QNTudpServerCli* client = server_.clientAt(slot);
    if (client != nullptr && MyServer::isAdmitted(*client)) (void)client->sendMsg(msg, 0);
  }
}

void MyCallHost::sendToAll(QNTudpcommMsg& msg) { server_.forwardToOthers(nullptr, msg, false); }

void MyCallHost::logLine(const QNTastrc& text, int level) { server_.logLine(text, level); }

MyVarstore& MyCallHost::varstore() { return server_.varstore(); }

const BuddyList& MyCallHost::phonebook() { return server_.phonebook(); }
