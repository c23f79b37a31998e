/*
 * Takes each message of an attached process along one of three ways: the login while it is still
 * owed, a relay when the header names a destination, and the hub's dispatcher otherwise. An
 * accepted password opens the last two for good. Variable updates return from the dispatcher to
 * procSysvarUpdate, which applies them to the hub's shared store and decides who hears of them.
 */
#include "MyClient.h"

#include <cstring>
#include <vector>

#include "MyServer.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/sysvar/QNTsvarErrors.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"

MyClient::MyClient(MyServer& hub, int type, bool mustLogin, IPClogger& log, int64_t admittedAt)
    : hub_(hub),
      type_(type),
      loginState_(mustLogin ? kMustLogin : kNoLogin),
      log_(log),
      admittedAt_(admittedAt) {}

void MyClient::onRemoved(int, bool deleteMe) {
  if (deleteMe) delete this;
}

int MyClient::onMessage(QNTudpcommMsg& msg) {
  // Stands before the relay and the dispatcher, so a client that still has to log in can reach
  // neither.
  if (loginState_ == kMustLogin) {
    login(msg);
    return 0;
  }
  if (msg.length() == 0) return 0;
  // Read as signed: above zero it is a client type, below zero a connection serial, so 0xFFFB
  // means serial 5.
  const auto destination =
      static_cast<int16_t>(QNTudpcommHeader::readFrom(msg.storage()).destination);
  if (destination != 0) {
    relay(msg, destination);
    return 0;
  }
  hub_.dispatch(*this, msg);
  return 0;
}

void MyClient::login(QNTudpcommMsg& msg) {
  uint32_t code = 0;
  msg.getU32(code);
  uint32_t reply = ipd_core_loginRequired;
  if (code == ipd_core_login) {
    const int start = msg.readPos();
    const uint8_t* text = msg.getBlockPtr(0);
    // The password is the text up to its NUL, or the rest of the payload without one.
    const int rest = msg.length() - start;
    const void* nul = text != nullptr ? std::memchr(text, 0, static_cast<size_t>(rest)) : nullptr;
    const int length =
        nul != nullptr ? static_cast<int>(static_cast<const uint8_t*>(nul) - text) : rest;
    if (hub_.checkLogin(*this, reinterpret_cast<const char*>(text), text != nullptr ? length : 0)) {
      loginState_ = kLoggedIn;
      reply = ipd_core_loginAccepted;
    } else {
      reply = ipd_core_loginRejected;
    }
  }
  // The reply overwrites the request in the same message, so the password has to be checked before
  // this.
  msg.setLength(0);
  msg.putU32(reply);
  (void)sendMsg(msg, 0);
  // Follows the reply, so the client learns that it is accepted before the greeting. It runs once,
  // as a logged-in client does not come back here.
  if (loginState_ == kLoggedIn) hub_.greet(*this);
}

void MyClient::relay(QNTudpcommMsg& msg, int16_t destination) {
  const int slot = destination > 0 ? hub_.findClientOfType(destination, -1)
                                   : hub_.findClientBySerial(-static_cast<int>(destination));
  QNTudpServerCli* target = hub_.clientAt(slot);
  if (target != nullptr && MyServer::isAdmitted(*target))
    (void)target->sendMsg(msg, static_cast<uint16_t>(serial()));
}

void MyClient::procSysvarUpdate(QNTudpcommMsg& msg) {
  MyVarstore& store = hub_.varstore();
  const bool fromStorage = type_ == QNNclientType::kStorage;
  if (!store.initialSetReceived() && !fromStorage) {
    QNTastrs text;
    text << "Variable update received from " << clientTypeNames.word(type_, "<unknown>")
         << " before storage sent initial variables - ignored!";
    hub_.logLine(text, 3);
    return;
  }
  if (fromStorage) {
    // Storage's values are the stored ones: passed on as they came, never corrected back.
    if (!store.initialSetReceived())
      hub_.logLine("Initial set of system variables received from 'storage'");
    hub_.decodeVariables(msg, QNTsvarManager::Applied());
    hub_.forwardToOthers(this, msg, true);
    // Set last, because the test above needs the old value to log the first set only.
    store.setInitialSetReceived();
    return;
  }
  std::vector<QNTsvarBase*> applied;
  const int result = hub_.decodeVariables(
      msg, [&applied](QNTsvarBase& variable) { applied.push_back(&variable); });
  if (result != 0 && result != QNNsvarError::kCorrected) return;
  QNTastrs text;
  text << static_cast<int>(applied.size()) << " sysvars received from "
       << clientTypeNames.word(type_, "<unknown>");
  hub_.logLine(text);
  if (result == 0) {
    hub_.forwardToOthers(this, msg, true);
    return;
  }
  // Rebuilt from the variables themselves, which now hold the corrected values. The sender is
  // included, since its own copy is the one that differs.
  QNTudpcommMsg& corrected = hub_.newMsg();
  corrected.putU32(ipd_core_sysvarUpdate);
  for (const QNTsvarBase* variable : applied) variable->encode(corrected);
  hub_.logLine("Modified sysvar update message sent to clients");
  hub_.forwardToOthers(nullptr, corrected, false);
}
