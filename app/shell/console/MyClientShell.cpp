/*
 * Keeps the loop and the commands apart on one socket: the loop's calls only set or clear a flag,
 * while waitReply and dropPending do the reading.
 */
#include "app/shell/console/MyClientShell.h"

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"

MyClientShell::MyClientShell() : HubClient(QNNclientType::kShell), tx_(&newMsg()) {}

int MyClientShell::descriptor() {
  dataReady_ = false;
  return isConnected() ? getFd() : -1;
}

int MyClientShell::onReadable() {
  dataReady_ = true;
  return 0;
}

int MyClientShell::sendTx(int destination) {
  // Uses the stored pointer, because tx() would empty the message about to be sent.
  QNTudpcommMsg& msg = *tx_;
  if (msg.length() == 0) return -1;
  return sendMsg(msg, destination);
}

int MyClientShell::waitReply(QNTprint& out, int64_t timeoutUs) {
  const int received = waitMsg(timeoutUs);
  if (received < 0) {
    out << "Receive error code " << received << QNmNl;
    return received;
  }
  QNTudpcommMsg& msg = rxMsg();
  uint32_t code = 0;
  // Only the hub asks for the login: a process's answer starting with 3 is its data
  // (a mismatch count of "ppcheck", for one).
  const bool fromHub = headerOf(msg).source == QNNclientType::kCore;
  if (fromHub && msg.getU32(code) && code == ipd_core_loginRequired) {
    out << "Login required!" << QNmNl;
    return -1;
  }
  // Undoes the look at the code: after getU32 the position is 4, so skip(-4) returns to the
  // payload's start.
  msg.skip(-msg.readPos());
  return msg.length();
}

// A zero timeout polls; the first negative result ends the loop.
void MyClientShell::dropPending() {
  while (isConnected() && waitMsg(0) >= 0) {}
}
