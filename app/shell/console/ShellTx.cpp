#include "app/shell/console/ShellTx.h"

#include <cstring>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/command/QNTcommand.h"
#include "QNFTlib/corelink/QNTcorelinkErrors.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/shell/console/ShellState.h"

namespace {
// The code of the query that waits for its answer.
uint32_t queryCode = 0;

// What reaches the shell while a query waits that is not the answer. The hub passes on
// what the processes send to every client (variable updates, reports) as its own
// messages, so an answer of another process never comes from the hub itself. Of the
// hub's own: the greeting of a link that has just been admitted (presence, call status),
// the notices, the variables passed on unless the query asked for variables, and while
// the client list is asked for (a text, no message code) every coded message.
bool isUnasked(QNTudpcommMsg& msg, int destination) {
  const bool fromHub = QNTudpClient::headerOf(msg).source == QNNclientType::kCore;
  if (destination != QNNclientType::kCore) return fromHub;
  if (!fromHub) return true;
  uint32_t code = 0;
  const bool coded = msg.getU32(code);
  msg.skip(-msg.readPos());
  if (!coded) return false;
  if (queryCode == ipd_core_clientStats) return code <= ipd_lastCode;
  if (code == ipd_core_sysvarUpdate) return queryCode != ipd_core_sysvarRequest;
  return code == ipd_core_clientPresence || code == ipd_core_call || code == ipd_core_notice;
}
}  // namespace

namespace ShellTx {

QNTudpcommMsg& start(uint32_t code) {
  static QNTudpcommMsg spare(0, 4000);
  QNTudpcommMsg& msg = shellClient != nullptr ? shellClient->tx() : spare;
  if (shellClient == nullptr) (void)msg.setLength(0);
  msg.putU32(code);
  return msg;
}

QNTudpcommMsg& startQuery(uint32_t code) {
  queryCode = code;
  if (shellClient != nullptr) shellClient->dropPending();
  return start(code);
}

void send(int destination) {
  if (shellClient != nullptr) (void)shellClient->sendTx(destination);
}

QNTudpcommMsg* ask(QNTcommand& shell, int destination, int64_t timeoutUs) {
  if (shellClient == nullptr) {
    shell << "Receive error code " << QNNcorelinkError::kNotConnected << QNmNl;
    return nullptr;
  }
  send(destination);
  (void)shell.flush(false);  // what the command printed shows while it waits
  const int64_t end = QNFtickUs() + timeoutUs;
  for (;;) {
    const int64_t left = end - QNFtickUs();
    if (shellClient->waitReply(shell, left > 0 ? left : 0) < 1) return nullptr;
    QNTudpcommMsg& answer = shellClient->rxMsg();
    if (!isUnasked(answer, destination)) return &answer;
  }
}

void putCut(QNTudpcommMsg& msg, const QNTstr& text, int limit) {
  msg.putString(text.left(limit).cstr());
}

void putText(QNTudpcommMsg& msg, const QNTstr& text) { msg.putString(text.cstr()); }

void putWord(QNTudpcommMsg& msg, int64_t value) { msg.putU32(static_cast<uint32_t>(value)); }

QNTstr takeText(QNTudpcommMsg& msg) {
  const int rest = msg.remaining();
  const uint8_t* at = msg.getBlockPtr(0);
  if (at == nullptr || rest < 1) return QNTstr();
  const void* nul = std::memchr(at, 0, static_cast<size_t>(rest));
  const int n = nul != nullptr ? static_cast<int>(static_cast<const uint8_t*>(nul) - at) : rest;
  msg.skip(nul != nullptr ? n + 1 : n);
  return QNTstr(reinterpret_cast<const char*>(at), n);
}

}  // namespace ShellTx
