/*
 * Runs the unit's single current call as a state machine between the clients' commands and the
 * telephony and SIP agents. A command is turned into a request to the agent for the call's
 * protocol; the agent's reports come back through onRvcpStatus, onSipStatus or onPushStop and move
 * state_. Changes of state are announced through sendStatus, which also does the clean-up on idle
 * and the bookkeeping on connect. Outgoing messages share the buffer msg_, so a request must be
 * sent, or copied aside, before anything else is built. The target list is mirrored in a file that
 * is deleted on idle, so a restart during a call finds it and notifyStartup can dial again.
 */
#include "CallManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "MyVarstore.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/hub/QNFipv4Text.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/sysvar/QNTsvarfUlong.h"
#include "app/common/BuddyList.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "platform/base/UniqueFd.h"
#include "platform/board/Board.h"
#include "platform/system/SystemControl.h"

using namespace QNNcallState;

CallManager* theCallManager = nullptr;

namespace {

constexpr int kMsgCapacity = 4000;
// Sub-commands of message 163 to the SIP agent.
constexpr uint32_t kSipDisconnect = 2;
constexpr uint32_t kSipAccept = 3;
// Message 91 {0}: stop every push.
constexpr uint32_t kPushStop = 0;
constexpr int32_t kRedialBudgets[] = {0, 3, 10, 100000};

// The order must match peerCodec's output and savedCodec_, because applyCodecValues and call pair
// values with variables by index alone.
constexpr int32_t kCodecIds[5] = {QNNsysvar::sENCMODE, QNNsysvar::sMINBR, QNNsysvar::sMAXBR,
                                  QNNsysvar::sMINDECBUF, QNNsysvar::sMAXDECBUF};

// The conditions of notifyStartup as its log lines name them.
const char* const kStartupLabels[] = {"Streaming interface up", "SIP registered",
                                      "TAVIX registered"};

QNTastr readText(QNTudpcommMsg& msg) {
  QNTastr text;
  msg.getAstr(text);
  return text;
}

// A missing field reads as -1, which onRvcpStatus then treats as an unknown state or an unknown
// cause.
int32_t signedOrMissing(QNTudpcommMsg& msg) {
  int32_t v = -1;
  if (!msg.getI32(v)) v = -1;
  return v;
}

void peerCodec(const Buddy& b, int32_t out[5]) {
  out[0] = b.codecMode;
  out[1] = b.minBitrate;
  out[2] = b.maxBitrate;
  out[3] = b.minDecoderBuffer;
  out[4] = b.maxDecoderBuffer;
}

}  // namespace

// Targets left in the file by the previous run are loaded here but not dialled; they wait for
// notifyStartup.
CallManager::CallManager(CallHost& host, Clock clock)
    : host_(host),
      clock_(std::move(clock)),
      targetFile_(platform::unitPath(kTargetFile)),
      msg_(QNTudpcommHeader::kSize, kMsgCapacity),
      redialTimer_(this),
      autodiscTimer_(this) {
  peer_.clear();
  loadTargets();
}

// registerTimers hands the loop the addresses of these members, so both are cancelled before they
// are destroyed.
CallManager::~CallManager() {
  redialTimer_.cancel();
  autodiscTimer_.cancel();
}

void CallManager::registerTimers(QNTselFDSET& loop) {
  loop.addTim(&redialTimer_, 0);
  loop.addTim(&autodiscTimer_, 0);
}

void CallManager::logLine(const QNTastrc& text, int level) { host_.logLine(text, level); }

void CallManager::sendToType(int type) { host_.sendToType(type, msg_); }

// Replaces whatever msg_ held, so a request built there has to be sent before this is called.
void CallManager::sendCode(int type, uint32_t code) {
  msg_.setLength(0);
  msg_.putU32(code);
  sendToType(type);
}

void CallManager::sendSipCommand(uint32_t command) {
  msg_.setLength(0);
  msg_.putU32(ipd_sip_command).putU32(command);
  sendToType(QNNclientType::kSIP);
}

// ---- commands

void CallManager::onCommand(QNTudpcommMsg& msg) {
  uint32_t c = 0;
  // An unreadable command becomes a value that matches no case, and so ends in the unknown-command
  // log line.
  if (!msg.getU32(c)) c = UINT32_MAX;
  switch (c) {
    case kCmdCall: {
      const QNTastr uri = readText(msg);
      Buddy b;
      b.clear();
      const int e = b.parseUri(uri);
      if (e != 0) {
        state_ = kIdle;
        QNTastrs info;
        info << "Bad buddy syntax 1: " << e;
        sendStatus(QNNdiscCause::kDiscSyntax, info);
        QNTastrs line;
        line << "CALLMGR error: Cannot convert to buddy: <" << uri.text() << "> error " << e;
        logLine(line);
        return;
      }
      call(b);
      return;
    }
    case kCmdAccept:
      logLine("CALLMGR cmd: call-accept");
      // Accepting leaves state_ alone: the agent's own report of the connection moves it later.
      // Outside kIncoming the command has no effect beyond its log line.
      if (state_ != kIncoming) return;
      if (kind_ == BuddyProtocol::kSIP) {
        sendSipCommand(kSipAccept);
      } else {
        sendCode(QNNclientType::kTelephony, ipd_tel_userAccept);
      }
      return;
    case kCmdReject:
      if (state_ != kIncoming) {
        logLine("CALLMGR cmd: call-reject ignored in idle state!");
        return;
      }
      logLine("CALLMGR cmd: call-reject");
      if (kind_ == BuddyProtocol::kSIP) {
        sendSipCommand(kSipDisconnect);
      } else {
        sendCode(QNNclientType::kTelephony, ipd_tel_userReject);
      }
      // Unlike accept, reject announces its new state at once. The call becomes idle, and kind_
      // free for the next one, only when the agent reports the end.
      state_ = kDiscAccepted;
      sendStatus(QNNdiscCause::kDiscRefused, "");
      return;
    case kCmdDisconnect: disconnect(); return;
    default: {
      QNTastrs line;
      line << "CALLMGR cmd: unknown command " << c;
      logLine(line, 3);
      return;
    }
  }
}

// Starts an outgoing call. It is refused while another call holds kind_, except that RTP targets
// may be added to a running RTP push. A refusal sends the unchanged state_ and info_ with cause
// kDiscBusy, so the clients still see the call that is in progress.
void CallManager::call(const Buddy& b) {
  const QNTastr uri = b.uri();
  QNTastrs line;
  line << "CALLMGR cmd: Received call-request for [" << uri.text() << "]";
  logLine(line);
  if (kind_ != BuddyProtocol::kNone &&
      !(kind_ == BuddyProtocol::kRTP && b.protocol == BuddyProtocol::kRTP)) {
    logLine("CALLMGR rejected call");
    sendStatus(QNNdiscCause::kDiscBusy, info_);
    return;
  }
  state_ = kCallRequestAccepted;
  kind_ = b.protocol;
  // Has to come before callRequest, since sendStatus builds its own message in msg_ and would
  // overwrite the request.
  sendStatus(QNNdiscCause::kNone, uri);
  const int destination = b.callRequest(msg_);
  if (destination < 0) {
    // Idle makes sendStatus reset kind_ as well; without that, the failed request would block
    // later calls as busy.
    state_ = kIdle;
    QNTastrs info;
    info << "Bad buddy syntax 2: " << destination;
    sendStatus(QNNdiscCause::kDiscSyntax, info);
    return;
  }
  // RTP targets are stored as soon as they are called. For the other protocols sendStatus stores
  // the peer once an outgoing call is connected.
  if (kind_ == BuddyProtocol::kRTP) addTarget(b, true);
  info_ = uri;
  incoming_ = false;
  // A negative count means that no redial is due. It becomes 0 when an outgoing call connects, so
  // a first call that never connects is not repeated.
  redialAttempts_ = -1;
  peer_ = b;
  const BuddyList& phonebook = host_.phonebook();
  const Buddy* entry = phonebook.at(phonebook.indexOf(b));
  // The phonebook entry replaces the parsed buddy because it can carry codec settings and a redial
  // count that the requested URI lacks.
  if (entry != nullptr) peer_ = *entry;
  if (peer_.codecMode >= 0 && kind_ != BuddyProtocol::kSIP) {
    MyVarstore& store = host_.varstore();
    // The current settings are kept so that restoreCodec can put them back when the call ends.
    for (int i = 0; i < 5; ++i)
      savedCodec_[i] = static_cast<int32_t>(store.number(kCodecIds[i], 0));
    int32_t own[5];
    peerCodec(peer_, own);
    // The request stays in the buffer: the codec message goes through a buffer of its own.
    QNTudpcommMsg request(QNTudpcommHeader::kSize, kMsgCapacity);
    // Both buffers have the capacity kMsgCapacity, so the payload fits in either direction.
    request.copyPayload(msg_);
    applyCodecValues(own);
    msg_.copyPayload(request);
    QNTastrs codec;
    codec << "CALLMGR: Buddy-specific codec mode set: " << own[0] << " bir=" << own[1] << "/"
          << own[2] << " buf=" << own[3] << "/" << own[4];
    logLine(codec);
  }
  sendToType(destination);
}

// Does nothing unless call saved a codec set. The saved mode is set to -1 before the values are
// applied, so the second call, from sendStatus on idle after disconnect has already restored, has
// no effect.
void CallManager::restoreCodec() {
  if (savedCodec_[0] < 0) return;
  QNTastrs line;
  line << "CALLMGR Codec mode restored to " << savedCodec_[0];
  logLine(line);
  int32_t saved[5];
  std::copy(std::begin(savedCodec_), std::end(savedCodec_), saved);
  savedCodec_[0] = -1;
  applyCodecValues(saved);
}

// Asks the agent to end the call and announces kDiscAccepted. kind_ stays set until the agent's
// final report, so a new non-RTP call is still refused as busy in between.
void CallManager::disconnect() {
  // Comes before the idle check, because a redial may be waiting while no call is up; onTimer
  // drops it when it finds a negative count.
  redialAttempts_ = -1;
  if (kind_ == BuddyProtocol::kNone) {
    logLine("CALLMGR cmd: disc-request: ignored in idle state");
    sendCode(QNNclientType::kTelephony, ipd_tel_disconnect);
    return;
  }
  logLine("CALLMGR cmd: disc-request");
  restoreCodec();
  switch (kind_) {
    case BuddyProtocol::kRVCP:
    case BuddyProtocol::kRVCPD: sendCode(QNNclientType::kTelephony, ipd_tel_disconnect); break;
    case BuddyProtocol::kRTP:
      msg_.setLength(0);
      msg_.putU32(ipd_tel_pushToIp).putU32(kPushStop);
      sendToType(QNNclientType::kTelephony);
      clearTargets();
      break;
    case BuddyProtocol::kSIP: sendSipCommand(kSipDisconnect); break;
    default: break;
  }
  state_ = kDiscAccepted;
  sendStatus(QNNdiscCause::kNormal, "");
}

// A number below 1 ends the current call; from 1 up it selects the phonebook entry with that panic
// number.
void CallManager::onPanicDial(QNTudpcommMsg& msg) {
  int32_t n = 0;
  msg.getI32(n);
  if (n < 1) {
    disconnect();
    logLine("Panic dial disconnect executed.");
    return;
  }
  const BuddyList& phonebook = host_.phonebook();
  const Buddy* entry = phonebook.at(phonebook.indexOfPanic(n));
  QNTastrs line;
  if (entry == nullptr) {
    line << "Panic dial, bit " << n << ": no buddy!";
    logLine(line);
    return;
  }
  line << "Execute panic dial, bit " << n;
  logLine(line);
  const Buddy target = *entry;
  call(target);
}

// The setting is an index into kRedialBudgets: 1 gives 3 attempts, 2 gives 10 and 3 gives 100000.
// A value outside 1 to 3, such as 7, gives 0, which disables redialling for peers without a count
// of their own.
void CallManager::setRedialCount(int32_t setting) {
  redialBudget_ = setting >= 1 && setting <= 3 ? kRedialBudgets[setting] : 0;
}

// ---- targets

bool CallManager::takesTarget(const std::vector<Buddy>& targets, const Buddy& b) {
  // An empty list takes a buddy of whatever protocol. After that only further RTP targets fit,
  // without duplicates and up to kMaxTargets, so a SIP or RVCP target is always alone.
  if (targets.empty()) return true;
  if (targets.size() >= static_cast<size_t>(kMaxTargets)) return false;
  if (b.protocol != BuddyProtocol::kRTP || targets.front().protocol != BuddyProtocol::kRTP)
    return false;
  return std::none_of(targets.begin(), targets.end(),
                      [&](const Buddy& t) { return Buddy::compare(t, b) == 0; });
}

void CallManager::insertTarget(std::vector<Buddy>& targets, const Buddy& b) {
  const CompPcall order;
  // The list stays sorted by CompPcall, and upper_bound puts a new target behind those that
  // compare equal.
  const auto at =
      std::upper_bound(targets.begin(), targets.end(), b,
                       [&](const Buddy& x, const Buddy& y) { return order.less(x, y); });
  targets.insert(at, b);
}

// Reads one URI per line. A single line that cannot be parsed or does not fit the list discards
// all targets, so a partly valid file is never dialled in part. The file itself is left in place.
void CallManager::loadTargets() {
  targets_.clear();
  std::ifstream file(targetFile_);
  if (!file) return;
  std::string text;
  while (std::getline(file, text)) {
    Buddy b;
    b.clear();
    if (b.parseUri(QNTastr(text.c_str())) != 0 || !takesTarget(targets_, b)) {
      targets_.clear();
      return;
    }
    insertTarget(targets_, b);
  }
}

// Returns false when the list is unchanged, as for a target already in it; the file is then not
// rewritten either.
bool CallManager::addTarget(const Buddy& b, bool save) {
  if (b.protocol == BuddyProtocol::kNone || !takesTarget(targets_, b)) return false;
  insertTarget(targets_, b);
  if (save) saveTargets();
  return true;
}

void CallManager::saveTargets() {
  const platform::UniqueFd fd(
      ::open(targetFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd) {
    std::string text;
    for (const Buddy& t : targets_) {
      text += t.uri().text();
      text += '\n';
    }
    // A list that could not be written whole is written again by the next change.
    (void)platform::writeAll(fd.get(), text.data(), text.size());
  }
  (void)platform::systemControl().syncDisks();
}

void CallManager::clearTargets() {
  targets_.clear();
  ::unlink(targetFile_.c_str());
}

void CallManager::applyCodecValues(const int32_t values[5]) {
  // The five values are applied together or not at all: one negative value, meaning not set,
  // leaves the variables untouched and sends nothing.
  if (std::any_of(values, values + 5, [](int32_t v) { return v < 0; })) return;
  MyVarstore& store = host_.varstore();
  msg_.setLength(0);
  msg_.putU32(ipd_core_sysvarUpdate);
  for (int i = 0; i < 5; ++i) {
    auto* variable = dynamic_cast<QNTsvarfUlong*>(store.findById(kCodecIds[i]));
    // A variable that is absent or of another type is skipped; the others are still set and go out
    // in the same update.
    if (variable == nullptr) continue;
    variable->setValue(static_cast<uint32_t>(values[i]));
    variable->encode(msg_);
  }
  host_.sendToAll(msg_);
}

// ---- status

void CallManager::buildStatus(QNTudpcommMsg& message, uint32_t cause, const QNTastrc& info) const {
  // Appends to the message without clearing it, so the caller sets the length to 0 first. The
  // field order is the layout the clients read.
  message.putU32(ipd_core_call).putU32(state_).putU32(kind_).putU32(cause).putString(info.text());
}

// Announces state_ and kind_ as they stand, so callers set both first. The message goes out before
// the idle clean-up resets kind_, which lets a failed call still report its protocol. On idle msg_
// may be overwritten again by the codec update.
void CallManager::sendStatus(uint32_t cause, const QNTastrc& info) {
  // The info may be the manager's own: keep a copy across the clean-up below.
  const QNTastr text(info);
  QNTastrs line;
  line << "CALLMGR xmt: " << callProgressTexts.text(static_cast<int>(state_), "<unknown>") << " "
       << BuddyProtocol::name(kind_) << " cause("
       << discReasonNames.word(static_cast<int>(cause), "<unknown>") << ") info(" << text.text()
       << ")";
  logLine(line);
  msg_.setLength(0);
  buildStatus(msg_, cause, text);
  host_.sendToAll(msg_);
  if (state_ == kIdle) {
    restoreCodec();
    autodiscTimer_.stop();
    connectTime_ = 0;
    // Also deletes the target file, so a call that has ended is not dialled again after a restart.
    clearTargets();
    kind_ = BuddyProtocol::kNone;
  } else if (state_ == kConnected) {
    // Set before startAutoDisconnect, which computes its deadline from it.
    connectTime_ = clock_();
    startAutoDisconnect();
    // Incoming callers are not stored, so a restart repeats only calls made from this side. RTP
    // targets are already in the list from call.
    if (kind_ != BuddyProtocol::kRTP && !incoming_) addTarget(peer_, true);
  }
}

void CallManager::playMelody(const char* text) {
  msg_.setLength(0);
  msg_.putU32(ipd_hw_playMelody).putString(text);
  sendToType(QNNclientType::kHardware);
}

bool CallManager::isAutoAnswer() { return host_.varstore().number(QNNsysvar::AUTOANSWER, 0) != 0; }

// Handles an incoming RVCP call. During an RVCP call the ring is only logged; during a SIP call or
// an RTP push the ring is rejected towards the telephony process and the current call goes on.
void CallManager::onRing(QNTudpcommMsg& msg) {
  if (kind_ == BuddyProtocol::kRVCP || kind_ == BuddyProtocol::kRVCPD) {
    logLine("CALLMGR rcv: RVCP ring - ignored");
    return;
  }
  if (kind_ != BuddyProtocol::kNone) {
    logLine("CALLMGR rcv: RVCP ring - call in progress => rejected");
    sendCode(QNNclientType::kTelephony, ipd_tel_userReject);
    return;
  }
  const QNTastr name = readText(msg);
  QNTastr group = readText(msg);
  // A group of one blank counts as no group, so such a caller is identified by address and port
  // below.
  if (group == " ") group = "";
  Buddy caller;
  caller.clear();
  if (caller.setRvcp(name, group) != 0) {
    QNTastrs line;
    line << "CALLMGR rcv: Error in RVCP ring from name(" << name.text() << ") group("
         << group.text() << ")";
    logLine(line);
  }
  // Without a group the caller is known by its address, and the name set above is replaced by
  // address and port. The two fields follow the texts in the message, so they are read only after
  // them.
  if (group.length() == 0) {
    uint32_t address = 0;
    uint16_t port = 0;
    msg.getU32(address);
    msg.getU16(port);
    QNTastrs where;
    where << QNFipv4Text(&address) << ":" << static_cast<unsigned>(port);
    caller.setRvcp(where, "");
  }
  kind_ = caller.protocol;
  info_ = caller.uri();
  incoming_ = true;
  QNTastrs line;
  if (isAutoAnswer()) {
    line << "CALLMGR rcv: RVCP ring from (" << info_.text() << ") - autoanswered";
    logLine(line);
    state_ = kIncomingAutoanswer;
    sendCode(QNNclientType::kTelephony, ipd_tel_userAccept);
  } else if (state_ != kIncoming) {
    line << "CALLMGR rcv: RVCP ring from (" << info_.text() << ")";
    logLine(line);
    state_ = kIncoming;
  }
  sendStatus(QNNdiscCause::kNone, info_);
}

void CallManager::toIdle(uint32_t cause, const QNTastrc& info) {
  state_ = kIdle;
  sendStatus(cause, info);
}

// Translates a telephony report into the manager's state. While a SIP call is running, the report
// is not applied; if it is not idle, the telephony process is told to reject its call.
void CallManager::onRvcpStatus(QNTudpcommMsg& msg) {
  const int32_t s = signedOrMissing(msg);
  const int32_t r = signedOrMissing(msg);
  QNTastrs line;
  line << "CALLMGR rcv: RVCP status " << s << " (" << callStateNames.word(s, "<unknown>")
       << "), cause " << r << " (" << discReasonNames.word(r, "<unknown>") << ")";
  logLine(line);
  if (kind_ == BuddyProtocol::kSIP) {
    logLine("CALLMGR SIP call in progress - ignored");
    if (s != 0) sendCode(QNNclientType::kTelephony, ipd_tel_userReject);
    return;
  }
  uint32_t next = 0;
  uint32_t cause = QNNdiscCause::kNone;
  QNTastr info;
  switch (s) {
    case 0:
      next = kIdle;
      // Causes 0 to 10 pass through unchanged; others, such as 12 or a missing one read as -1,
      // become kUnknown.
      cause = r > 10 || r < 0 ? QNNdiscCause::kUnknown : static_cast<uint32_t>(r);
      kind_ = BuddyProtocol::kNone;
      break;
    case 1:
    case 2: next = kCallProceeding; break;
    case 3:
    case 4:
      next = kConnected;
      cause = s == 3 ? QNNdiscCause::kConnDirect : QNNdiscCause::kConnServer;
      // The report names no peer, so the text stored by call, onRing or the redial is used.
      info = info_;
      playMelody(kMelodyConnected);
      redialAttempts_ = incoming_ ? -1 : 0;
      break;
    case 5: next = kDiscProceeding; break;
    default: {
      QNTastrs unknown;
      unknown << "CALLMGR Don't know this RVCP call state: " << s;
      logLine(unknown, 3);
      return;
    }
  }
  // A repeated report is not announced again, which also keeps the idle and connect steps of
  // sendStatus from running twice.
  if (next == state_) {
    QNTastrs same;
    same << "CALLMGR xmt: no resend: "
         << callProgressTexts.text(static_cast<int>(next), "<unknown>");
    logLine(same);
    return;
  }
  // Late progress reports for a call that is already over would otherwise bring it back. The idle
  // report passes, although case 0 has just cleared kind_.
  if (kind_ == BuddyProtocol::kNone && next < kIdle) {
    logLine("CALLMGR No call in progress => IGNORED!");
    return;
  }
  state_ = next;
  sendStatus(cause, info);
  if (next == kIdle) {
    playMelody(kMelodyEnded);
    checkRedial(cause);
  }
}

// The SIP counterpart of onRvcpStatus. A report that arrives during a call of another protocol is
// answered with a disconnect to the SIP agent, so the running call keeps its state.
void CallManager::onSipStatus(QNTudpcommMsg& msg) {
  uint32_t s = UINT32_MAX;
  msg.getU32(s);
  QNTastrs line;
  line << "CALLMGR rcv: SIP status " << s;
  if (kind_ != BuddyProtocol::kNone && kind_ != BuddyProtocol::kSIP) {
    line << " - RVCP call pending!";
    logLine(line);
    sendSipCommand(kSipDisconnect);
    return;
  }
  uint32_t next = 0;
  uint32_t cause = QNNdiscCause::kNone;
  QNTastr info;
  uint32_t unused = 0;
  switch (s) {
    case 0: {
      msg.getU32(unused);
      info = readText(msg);
      // Set beforehand for a message that carries no cause.
      cause = QNNdiscCause::kUnknown;
      msg.getU32(cause);
      next = kIdle;
      kind_ = BuddyProtocol::kNone;
      playMelody(kMelodyEnded);
      break;
    }
    case 1: {
      msg.getU32(unused);
      Buddy caller;
      caller.clear();
      caller.setSip(readText(msg));
      info = caller.uri();
      incoming_ = true;
      kind_ = caller.protocol;
      next = kIncoming;
      // The accept command goes out at once, and the clients see kIncomingAutoanswer instead of
      // kIncoming, for which a user's accept or reject would still be taken.
      if (isAutoAnswer()) {
        sendSipCommand(kSipAccept);
        next = kIncomingAutoanswer;
      }
      break;
    }
    case 2: next = kAcceptProceeding; break;
    case 3:
    case 4:
    case 5: next = kCallProceeding; break;
    case 6: next = kCallRingingOut; break;
    case 7: {
      msg.getU32(unused);
      Buddy connected;
      connected.clear();
      connected.setSip(readText(msg));
      info = connected.uri();
      cause = QNNdiscCause::kConnDirect;
      next = kConnected;
      playMelody(kMelodyConnected);
      // Only an outgoing call gets 0, which makes it eligible for a redial if its data stops.
      redialAttempts_ = incoming_ ? -1 : 0;
      break;
    }
    case 8:
    case 9:
    case 10: next = kDiscProceeding; break;
    default:
      line << " - cannot translate!";
      logLine(line);
      return;
  }
  if (next == state_) {
    line << " - no resend: " << callProgressTexts.text(static_cast<int>(next), "<unknown>");
    logLine(line);
    return;
  }
  logLine(line);
  state_ = next;
  // The SIP agent's status names the current call's peer or caller.
  if (next == kIncoming || next == kIncomingAutoanswer || next == kConnected) info_ = info;
  sendStatus(cause, info);
  if (next == kIdle) checkRedial(cause);
}

// ---- redial, timers, autodisconnect, start-up

void CallManager::checkRedial(uint32_t cause) {
  const int own = peer_.redialCount();
  // The peer's own count wins when it is 0 or more, so a 0 there disables redialling for that peer
  // despite the general setting.
  const int32_t budget = own >= 0 ? own : redialBudget_;
  QNTastrs line;
  line << "CALLMGR Check redial: sysvar:" << redialBudget_ << ", peer=[" << peer_.uri().text()
       << "]:" << own << ", incoming: " << (incoming_ ? 1 : 0);
  logLine(line);
  const int32_t a = redialAttempts_;
  bool redial = false;
  if (a >= 0 && budget >= 1 && !incoming_)
    redial = a == 0 ? cause == QNNdiscCause::kTimoData : budget > a;
  QNTastrs decision;
  decision << "CALLMGR Redial: Disc cause " << cause << " " << a << "/" << budget << ": "
           << (redial ? "REDIAL!" : "no redial");
  logLine(decision);
  if (redial) {
    const int64_t extra = cause == QNNdiscCause::kBusyDevice ? crossingDelayUs(a) : 0;
    if (extra > 0) {
      QNTastrs later;
      later << "CALLMGR Redial after busy: " << static_cast<int32_t>(extra / 1000) << " ms later";
      logLine(later);
    }
    redialTimer_.arm(clock_() + kRedialDelayUs + extra);
  } else {
    redialAttempts_ = -1;
  }
}

// Spreads redials after a busy answer by this unit's address, so that two units calling each other
// do not keep colliding. Odd attempts use the low four bits of the last byte, even ones the high
// four: with 0x3A, attempt 1 waits 10 steps and attempt 2 waits 3. Units that share one half still
// differ in the next attempt.
int64_t CallManager::crossingDelayUs(int32_t attempt) const {
  const uint32_t last = ownAddress_ & 0xFF;
  const uint32_t nibble = attempt % 2 == 1 ? last & 0x0F : last >> 4;
  return static_cast<int64_t>(nibble) * kCrossingStepUs;
}

int64_t CallManager::onTimer(QNTselTimCli* timer, uint64_t) {
  if (timer == &autodiscTimer_) {
    logLine("CALLMGR  autodisconnect");
    // The expiry takes the same path as a client's disconnect command, so redialling is cancelled
    // and the codec restored in the same way.
    QNTudpcommMsg command(QNTudpcommHeader::kSize, 16);
    command.putU32(kCmdDisconnect);
    onCommand(command);
    return 0;
  }
  // A disconnect or a new call since the timer was armed has set the count to -1, and the redial
  // is dropped.
  if (redialAttempts_ < 0) return 0;
  const int32_t n = redialAttempts_ + 1;
  const QNTastr uri = peer_.uri();
  QNTastrs line;
  line << "CALLMGR: Redial " << n << " to " << uri.text();
  logLine(line);
  // Another call, for example an incoming one, may have started during the delay; it takes
  // precedence and the series ends.
  if (state_ != kIdle) {
    logLine("CALLMGR: Redial: Not idle -> give up!");
    redialAttempts_ = -1;
    return 0;
  }
  const int destination = peer_.callRequest(msg_);
  if (destination < 0) {
    logLine("CALLMGR: Redial: Cannot create call message -> give up!");
    redialAttempts_ = -1;
    return 0;
  }
  // Sent before sendStatus below, which reuses msg_ and would destroy the request.
  sendToType(destination);
  kind_ = peer_.protocol;
  info_ = uri;
  redialAttempts_ = n;
  incoming_ = false;
  state_ = kCallRequestAccepted;
  sendStatus(QNNdiscCause::kNone, uri);
  return 0;
}

void CallManager::startAutoDisconnect() {
  std::ifstream file(platform::unitPath(kAutodiscFile));
  if (!file) return;
  std::string text;
  if (!std::getline(file, text)) return;
  // An empty line counts as 0, as base-10 conversion of nothing gives.
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  // Text after the number, as in "60s", or a number out of range means no automatic disconnect.
  if (*end != '\0' || errno != 0) return;
  QNTastrs line;
  line << "CALLMGR autodisc timer started: " << n << " sec";
  logLine(line);
  // The file gives seconds and the clock counts microseconds: 60 puts the deadline 60,000,000
  // after connectTime_.
  autodiscTimer_.arm(connectTime_ + n * 1'000'000);
}

// Resumes the stored targets once after a start, when the condition their protocol depends on is
// reported. Returns that leave startupDone_ false let a later condition try again; an empty list
// or disabled redialling settles the matter for good.
void CallManager::notifyStartup(int condition) {
  if (startupDone_ || condition < 0 || condition > 2) return;
  if (targets_.empty()) {
    startupDone_ = true;
    return;
  }
  QNTastrs label;
  label << "CALLMGR startup: " << kStartupLabels[condition];
  const Buddy first = targets_.front();
  // A target with its own count does not need the general budget, so the two checks below are
  // skipped for it.
  if (first.redialCount() < 0) {
    if (redialBudget_ == 0) {
      QNTastrs line;
      line << label.text() << ": Redialling disabled";
      logLine(line);
      startupDone_ = true;
      return;
    }
    if (redialBudget_ < 0) {
      logLine("CALLMGR: ERROR - notifyStartup() before setRedialCount()");
      return;
    }
  }
  if (state_ != kIdle) {
    QNTastrs line;
    line << label.text() << ": Not idle (" << state_ << ") -> do nothing at this time";
    logLine(line);
    return;
  }
  QNTastrs checking;
  checking << label.text() << ": Checking...";
  logLine(checking);
  const bool sipServer = [&] {
    QNTastr server;
    return host_.varstore().getString(QNNsysvar::SIPSERVER, server) == 0 && server.length() > 0;
  }();
  bool match = false;
  switch (first.protocol) {
    case BuddyProtocol::kRVCP: match = condition == kDirectoryRegistered; break;
    case BuddyProtocol::kSIP:
      // With a SIP server configured the call has to wait for the registration; without one no
      // registration is awaited, and either of the other conditions will do.
      match = sipServer ? condition == kSipRegistered : condition != kSipRegistered;
      break;
    case BuddyProtocol::kRTP:
    case BuddyProtocol::kRVCPD: match = condition != kSipRegistered; break;
    default: break;
  }
  if (!match) return;
  startupDone_ = true;
  if (first.protocol == BuddyProtocol::kRTP) {
    // Calling adds each target again; the list is taken as it was loaded.
    const std::vector<Buddy> loaded = targets_;
    for (const Buddy& t : loaded) {
      QNTastrs line;
      line << "CALLMGR: Startup redial to (" << t.uri().text() << ")";
      logLine(line);
      call(t);
    }
    return;
  }
  QNTastrs line;
  line << "CALLMGR: Startup redial to (" << first.uri().text() << ")";
  logLine(line);
  // Goes through the redial timer rather than call, which would set the count to -1. Starting from
  // 0, the first dial counts as attempt 1, and a failure continues under the normal budget.
  peer_ = first;
  redialAttempts_ = 0;
  redialTimer_.arm(clock_() + kStartupRedialDelayUs);
}

void CallManager::onPushStop() {
  if (kind_ == BuddyProtocol::kRTP && state_ != kIdle) {
    logLine("CALLMGR rcv: pushstop from telephony");
    // Cleared before toIdle, so the status sent to the clients already shows no protocol.
    kind_ = BuddyProtocol::kNone;
    toIdle(QNNdiscCause::kNone, "PushEnd");
    return;
  }
  logLine("CALLMGR rcv: pushstop ignored!");
}

// Changes no state: the call ends when the SIP agent reports it through onSipStatus.
void CallManager::onDataTimeout() { logLine("SIP data timeout -> let SIP handle this"); }
