/*
 * Admits clients to the hub, greets them and logs the server's events. Datagrams come in through
 * onReceive, which sets now_ before the drain so that createClient can stamp new clients with it.
 * A loopback client claims its type in createClient, a remote one in checkLogin once its password
 * is accepted. presentTypes_ collects the claimed types as bits, and sendPresence hands that mask
 * to each greeted client. Sends to several clients pass over those that isAdmitted turns down.
 */
#include "MyServer.h"

#include "CallManager.h"
#include "MyClient.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/time/QNTti64.h"
#include "app/common/CallStatus.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"

namespace {

constexpr uint32_t kMaskConnects = 1;
constexpr uint32_t kMaskPings = 2;
constexpr uint32_t kMaskMessages = 4;
constexpr uint32_t kMaskServer = 8;

}  // namespace

// Level 0 or below gives 1 + 8 = 9, level 1 adds 4 for 13, and level 2 or above adds 2 as well for
// 15.
uint32_t MyServer::eventMaskFor(int coreLogLevel) {
  // Connects and server events always; messages from level 1; keep-alives from level 2.
  const uint32_t quiet = kMaskConnects | kMaskServer;
  if (coreLogLevel <= 0) return quiet;
  return coreLogLevel == 1 ? quiet | kMaskMessages : quiet | kMaskMessages | kMaskPings;
}

// The boot log's move is due ten seconds from here; onTimer does it once and then zeroes the time.
// The watchdog starts in the body because its log callback ends in log_, which is bound by then.
MyServer::MyServer(uint32_t eventMask, IPClogger& log)
    : eventMask_(eventMask), log_(log), bootLogMoveAt_(QNFtickUs() + kBootLogMoveDelayUs) {
  bindValidators();
  startWatchdog();
}

MyServer::~MyServer() = default;

void MyServer::leaveWatchdogArmed() { watchdog_.leaveArmed(); }

void MyServer::startWatchdog() { watchdog_.start(); }

void MyServer::feedWatchdog(int64_t now) { watchdog_.feed(now); }

// Handles at most 64 datagrams per call, so a busy socket cannot keep the loop's timers waiting.
// Any result of the drain but 0 is logged as fatal and returned as false.
bool MyServer::onReceive(int64_t now) {
  now_ = now;
  const int result = drain(static_cast<uint64_t>(now), kDatagramsPerPass);
  if (result == 0) return true;
  QNTastrs text;
  text << "Fatal server error " << result;
  logLine(text);
  return false;
}

// The death of a client of one of these types makes onDeadClient set the reboot time; with other
// types it is only logged and the client killed.
bool MyServer::isEssential(int type) {
  switch (type) {
    case QNNclientType::kHardware:
    case QNNclientType::kCodec:
    case QNNclientType::kUI:
    case QNNclientType::kStorage:
    case QNNclientType::kTelephony:
    case QNNclientType::kHTML:
    case QNNclientType::kNetkeeper:
    case QNNclientType::kPortman: return true;
    default: return false;
  }
}

// Null refuses the client: for a type outside the known range, for a remote sender while eight
// others wait for their login, or for a local one whose type is already claimed. The range check
// must stay ahead of claimType, which shifts by the type.
QNTudpServerCli* MyServer::createClient(int clientType, const QNTsockAddr& sender) {
  if (clientType < QNNclientType::kHardware || clientType > QNNclientType::kPortman) return nullptr;
  if (!sender.isLoopback()) {
    // A stranger that never logs in must neither fill the table nor take a type from
    // the unit's own process: its type waits for the login.
    if (pendingLogins() >= kMaxPendingLogins) return nullptr;
    return new MyClient(*this, clientType, true, log_, now_);
  }
  if (!claimType(clientType)) return nullptr;
  return new MyClient(*this, clientType, false, log_, now_);
}

// Tests and takes the type in one step, so do not call it just to ask. Type 3 has the bit 1u << 3
// = 8; a second claim finds it set and fails. Shells skip the test, so several can be attached at
// once.
bool MyServer::claimType(int type) {
  const uint32_t bit = 1u << type;
  if (type != QNNclientType::kShell && (presentTypes_ & bit) != 0) return false;
  presentTypes_ |= bit;
  return true;
}

// Counted afresh from the slots, so there is no counter to keep in step when a client logs in or
// is killed.
int MyServer::pendingLogins() const {
  int count = 0;
  for (int slot = 0; slot < maxClients(); ++slot) {
    const QNTudpServerCli* client = clientAt(slot);
    if (client != nullptr && !isAdmitted(*client)) ++count;
  }
  return count;
}

// Runs from the five-second pass, so a login can get longer than its window: a client 4 s old at
// one pass is kept and goes at the next, at 9 s.
void MyServer::dropOverdueLogins(int64_t now) {
  for (int slot = 0; slot < maxClients(); ++slot) {
    const auto* client = static_cast<const MyClient*>(clientAt(slot));
    if (client == nullptr || isAdmitted(*client) || now - client->admittedAt() <= kLoginWindowUs)
      continue;
    QNTastrs text;
    text << "Client type " << client->type() << " from "
         << client->stats().address.toText(nullptr, 0, "", true) << " dropped: no login in time";
    logLine(text, 2);
    // Must come after the log text, which reads the client's type and address.
    killClient(slot);
  }
}

bool MyServer::checkLogin(MyClient& client, const char* offered, int length) {
  const std::string address = client.stats().address.toText(nullptr, 0, "", false);
  const MyLoginGuard::Result result =
      loginGuard_.check(address, offered, length, varstore_.password(), QNFtickUs());
  // The type is claimed only after the password is accepted, so a failed login cannot take it from
  // another client. An accepted password with the type already held still ends in false, with its
  // own log text.
  if (result == MyLoginGuard::Result::accepted && claimType(client.type())) return true;
  QNTastrs text;
  text << "Login of client type " << client.type() << " from " << address.c_str()
       << (result == MyLoginGuard::Result::accepted   ? " refused: a client of the type is attached"
           : result == MyLoginGuard::Result::disabled ? " refused: no unit password set"
           : result == MyLoginGuard::Result::locked ? " refused: address locked after failed logins"
                                                    : " failed");
  logLine(text, 2);
  return false;
}

// A null sender with skipSender false reaches every admitted client, as sendNotice uses it.
void MyServer::forwardToOthers(const QNTudpServerCli* sender, QNTudpcommMsg& msg, bool skipSender) {
  for (int slot = 0; slot < maxClients(); ++slot) {
    QNTudpServerCli* client = clientAt(slot);
    if (client != nullptr && isAdmitted(*client) && !(skipSender && client == sender))
      (void)client->sendMsg(msg, 0);
  }
}

const char* MyServer::typeName(const QNTudpServerCli* client) {
  if (client == nullptr) return "'No client'";
  return clientTypeNames.word(client->clientType(), "'Unknow client'");
}

// The level is set after the lock is taken, so that it belongs to this line and not to one written
// by another holder of the log.
void MyServer::logLine(const QNTastrc& text, int level) {
  log_ << QNmLock;
  log_.setLevel(level);
  log_ << text.text() << QNmEnd;
}

// An event whose mask bit is off leaves eventText_ empty, and an empty text is not logged. The
// client may be null except for kEvAttached, which reads its type, address and serial.
void MyServer::onServerEvent(int event, QNTudpServerCli* client, QNTudpcommMsg*, int) {
  if (eventMask_ == 0) return;
  eventText_.clear();
  const char* name = typeName(client);
  switch (event) {
    case kEvStartup:
    case kEvShutdown:
      if (eventMask_ & kMaskServer) eventText_ << eventName(event);
      break;
    case kEvAttached:
      if (eventMask_ & kMaskConnects)
        eventText_ << "Type " << client->clientType() << ", " << name << " connected from "
                   << client->stats().address.toText(nullptr, 0, "<noAddr>", true)
                   << " ID=" << client->serial();
      break;
    case kEvRefused:
      if (eventMask_ & kMaskConnects) eventText_ << name << " rejected";
      break;
    case kEvDisconnected:
      if (eventMask_ & kMaskConnects) eventText_ << name << " disconnected";
      break;
    case kEvPingSent:
    case kEvPingAnswered:
      if (eventMask_ & kMaskPings)
        eventText_ << name << (event == kEvPingSent ? " pinged" : " responded");
      break;
    case kEvMessageTo:
    case kEvMessageFrom:
      if (eventMask_ & kMaskMessages)
        eventText_ << (event == kEvMessageTo ? "Message to " : "Message from ") << name;
      break;
    default: break;
  }
  if (eventText_.length() > 0) logLine(eventText_);
}

// The cast relies on createClient, which makes each client a MyClient. Every login state but
// kMustLogin counts as admitted.
bool MyServer::isAdmitted(const QNTudpServerCli& client) {
  return static_cast<const MyClient&>(client).loginState() != MyClient::kMustLogin;
}

void MyServer::onClientAttached(QNTudpServerCli* client, int state) {
  if (state == kAttached && isAdmitted(*client)) greet(*client);
}

// The type must be claimed before this runs, since sendPresence tells the others of it. The
// phonebook for telephony goes through its own encoding, and kept notices go out one message each.
void MyServer::greet(QNTudpServerCli& attached) {
  QNTudpServerCli* client = &attached;
  const int type = client->clientType();
  sendPresence(*client);
  if (type == QNNclientType::kUI || type == QNNclientType::kHTML ||
      type == QNNclientType::kPortman) {
    sendBuddyList(*client);
    QNTastrs text;
    text << "Buddy list sent to newly attached client ID " << type;
    logLine(text);
  }
  sendCallStatus(*client);
  if (type == QNNclientType::kTelephony) sendTelephonyBuddyList();
  if (type == QNNclientType::kUI || type == QNNclientType::kHTML) {
    for (const QNTmsgBuffer::M& notice : notices_.entries()) {
      QNTudpcommMsg& msg = newMsg();
      msg.putU32(ipd_core_notice).putAstr(notice.text).putU32(notice.code).putU64(notice.time);
      (void)client->sendMsg(msg, 0);
    }
  }
}

void MyServer::sendPresence(QNTudpServerCli& attached) {
  QNTudpcommMsg& msg = newMsg();
  msg.putU32(ipd_core_clientPresence).putU32(1u << attached.clientType());
  forwardToOthers(&attached, msg, true);
  // Empties the message for reuse: the others got only the new client's bit, such as 8 for type 3,
  // while the client itself gets the mask of all claimed types.
  msg.setLength(0);
  msg.putU32(ipd_core_clientPresence).putU32(presentTypes_);
  (void)attached.sendMsg(msg, 0);
}

void MyServer::sendCallStatus(QNTudpServerCli& to) {
  // Before the call manager runs no call can have been set up: idle, cause "none".
  constexpr uint32_t kCauseAttach = QNNdiscCause::kNone;
  QNTudpcommMsg& msg = newMsg();
  // The pointer is set only while MyHubLoop::run has its call manager, so it must be tested here.
  if (theCallManager != nullptr) {
    theCallManager->buildStatus(msg, kCauseAttach, "");
  } else {
    msg.putU32(ipd_core_call)
        .putU32(QNNcallState::kIdle)
        .putU32(0)
        .putU32(kCauseAttach)
        .putString("");
  }
  (void)to.sendMsg(msg, 0);
}

// The time is taken once, so a kept notice replayed by greet carries the same time as the one sent
// now.
void MyServer::sendNotice(const QNTastr& text, bool keep, uint32_t code) {
  const uint64_t time = static_cast<uint64_t>(QNTti64::now().t);
  QNTudpcommMsg& msg = newMsg();
  msg.putU32(ipd_core_notice).putAstr(text).putU32(code).putU64(time);
  forwardToOthers(nullptr, msg, false);
  if (keep) notices_.add(text, time, code);
}
