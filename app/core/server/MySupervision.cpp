// The hub's five-second pass: the board watchdog, the boot log's move off the flash,
// clients that stopped answering, the reboot request after an essential one died, and
// the watch on the SIP registration.
#include "MyClient.h"
#include "MyServer.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/BootLogMove.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"

namespace {

constexpr uint32_t kRegistrationLost = 503;

}  // namespace

int64_t MyServer::onTimer(int64_t now) {
  feedWatchdog(now);
  dropOverdueLogins(now);
  if (bootLogMoveAt_ != 0 && now >= bootLogMoveAt_) {
    bootLogMoveAt_ = 0;
    ::moveBootLog();
  }
  // At most one dead client per pass; the next pass goes on with the others.
  if (QNTudpServerCli* dead = checkClients(static_cast<uint64_t>(now), kDeadCheckUs))
    onDeadClient(*dead, now);
  if (rebootAt_ != 0 && now > rebootAt_) {
    rebootAt_ = 0;
    requestReboot();
  }
  watchSipRegistration(now);
  return now + kTimerPeriodUs;
}

void MyServer::onDeadClient(QNTudpServerCli& dead, int64_t now) {
  const QNTastr name = clientTypeNames.word(dead.clientType(), "<unknown>");
  QNTastrs text;
  if (isEssential(dead.clientType())) {
    text << "Fatal: Client " << name.text() << " died!";
    logLine(text);
    fatalDeath_ = true;
    if (rebootAt_ == 0) rebootAt_ = now + kRebootDelayUs;
    QNTastrs notice;
    notice << "Internal error detected:\n"
           << name.text() << " malfunction\n"
           << "Reboot in 30 seconds!!";
    sendNotice(notice, false, 0);
  } else {
    text << "Client " << name.text() << " died!";
    logLine(text);
  }
  dead.kill();
}

QNTudpServerCli* MyServer::lowestOfType(int type) const {
  for (int slot = 0; slot < maxClients(); ++slot) {
    QNTudpServerCli* client = clientAt(slot);
    if (client != nullptr && client->clientType() == type) return client;
  }
  return nullptr;
}

void MyServer::requestReboot() {
  // From here on the board watchdog resets the unit should the reboot not come.
  leaveWatchdogArmed();
  QNTudpServerCli* html = lowestOfType(QNNclientType::kHTML);
  if (html == nullptr) {
    logLine("Cannot trigger reboot: HTML not found - died?", 4);
    dumpDiagnostics();
    return;
  }
  QNTudpcommMsg& msg = newMsg();
  msg.putU32(ipd_html_reboot);
  if (html->sendMsg(msg, 0) < 0) {
    logLine("Cannot trigger reboot: request to HTML failed", 4);
    dumpDiagnostics();
    return;
  }
  logLine("Missing processes: Reboot request sent to HTML", 4);
}

void MyServer::watchSipRegistration(int64_t now) {
  if (sipRegisteredAt_ == 0 || now <= sipRegisteredAt_ + kSipSilenceUs) return;
  sipRegisteredAt_ = 0;
  QNTudpcommMsg& msg = newMsg();
  msg.putU32(ipd_sip_regStatus).putU32(kRegistrationLost);
  forwardToOthers(nullptr, msg, false);
  logLine("SIP registration lost");
}
