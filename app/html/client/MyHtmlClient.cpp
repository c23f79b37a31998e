/*
 * Turns messages from the core into the status that the web pages show, and sends back version
 * reports, shell answers and shutdown requests. onReceive takes one message and gives it to
 * dispatch, which lets the host relay it first and then reads its fields, by code, into this
 * object's members or into the variable manager. Host, variable manager and flash layout are
 * optional pointers that may still be null when messages arrive. Directory entries are collected
 * in the variable manager and answer its parked query. Call events and notices become escaped,
 * time-stamped lines in two lists that drop their oldest entries.
 */
#include "html/client/MyHtmlClient.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "QNFTlib/corelink/QNTcorelinkErrors.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/tessline/QNTrxStats.h"
#include "QNFTlib/update/QNTupdateErrors.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "app/common/BuddyProtocol.h"
#include "app/common/CallStatus.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "html/client/ClientHost.h"
#include "html/vars/HVmanager.h"

namespace {

// Both ends are inclusive: dispatch drops 5 and 179 but looks at 6 and 178.
constexpr uint32_t kLowestCode = 6, kHighestCode = 178;
constexpr uint32_t kRs232Installed = 5;
constexpr const char* kUpdateUnsupported = "Application update creation not supported!";

// The caller picks the text for a version that cannot be had: bankText shows "unknown", while
// sendVersionNumbers sends an empty string.
QNTastr versionText(const QNTvknFlashLayout* layout, int bank, const char* missing) {
  if (layout == nullptr || !layout->hasBankVersion(bank)) return QNTastr(missing);
  return layout->bankVersion(bank).toText(missing);
}

// Without a layout the answer is false, so bankText and sendVersionNumbers then take bank 0 as the
// running one.
bool runningSecondary(const QNTvknFlashLayout* layout) {
  return layout != nullptr && layout->executingBank() != layout->bootBank();
}

}  // namespace

MyHtmlClient::MyHtmlClient(IPClogger& log)
    : HubClient(QNNclientType::kHTML), log_(&log), clock_([] { return QNTti64::now(); }) {
  for (IfcStatus& status : ifcStatus) status.clear();
  // Needs clock_, escaper_ and userInfos, which are all built before this body runs. The line is
  // stamped by the default clock, as setClock can only be called later.
  addUserInfo("Orvane started up.");
}

MyHtmlClient::~MyHtmlClient() = default;

void MyHtmlClient::logLine(int level, const std::string& text) { log_->logLine(level, text); }

QNTastr MyHtmlClient::escape(const std::string& text) {
  (void)escaper_.convert(text.c_str());
  return QNTastr(escaper_.result() != nullptr ? escaper_.result() : "");
}

bool MyHtmlClient::onReceive(int64_t now) {
  QNTudpcommMsg* message = receive();
  if (message == nullptr) {
    // No message can also mean that nothing complete has arrived, so the link counts as lost only
    // when the server has closed it. The flag is not reset here.
    if (serverClosed()) coreLost = 1;
    return true;
  }
  dispatch(*message, now);
  return true;
}

// The answer goes to the asker alone: the destination is the source number from the request's
// header, negated, so source 7 gives -7. The status messages of this class use destination 0
// instead.
void MyHtmlClient::reply(QNTudpcommMsg& message, uint32_t code, const std::string& text) {
  const QNTudpcommHeader header = headerOf(message);
  QNTudpcommMsg& answer = newMsg();
  answer.putU32(code).putString(text.c_str());
  (void)sendMsg(answer, -static_cast<int>(header.source));  // the shell asks again
}

void MyHtmlClient::dispatch(QNTudpcommMsg& message, int64_t now) {
  // The relay gets the message before its code is checked, so codes that this class ignores are
  // handed on too.
  if (host_ != nullptr) {
    host_->forwardToApplet(message);
    message.setLength(message.length());  // the cursor back at the code
  }
  uint32_t code = 0;
  if (!message.getU32(code) || code < kLowestCode || code > kHighestCode) return;
  switch (code) {
    case ipd_tel_peerStatus:
      if (vars != nullptr) vars->updatePeerStatus(message, now, loop());
      break;
    case ipd_tel_clientList:
    // Lists are read only while a browser query is parked; without one there is nobody to answer
    // and the message is dropped.
    case ipd_tel_groupList:
      if (vars != nullptr && vars->hasParkedRequest())
        directoryList(message, code != ipd_tel_groupList);
      break;
    case ipd_tel_serverError:
    case ipd_tel_peerRejected:
      if (vars != nullptr && vars->hasParkedRequest()) {
        (void)vars->sendServerResponse(nullptr);  // the error reply ends the query
        // Entries gathered so far must not turn up in the answer to a later query.
        vars->devicesArray.clear();
        vars->groupsArray.clear();
      }
      break;
    case ipd_core_clientPresence:
      sendVersionNumbers();
      // The address stays null until an open succeeds, so each presence message tries again and a
      // success is not repeated. The host gets the block only at that moment, hence setHost has to
      // come before it.
      if (meterShare.address == nullptr && meterShare.open(kMeterKey, kMeterSize) == 0) {
        if (host_ != nullptr) host_->setAppletMeterBlock(meterShare.address);
        logLine(1, "Meter info passed to Java server.");
      }
      break;
    case ipd_tel_registered: registered(message); break;
    case ipd_core_sysvarUpdate:
      // Counted even without a variable manager, so the number tells messages received, not
      // updates applied.
      ++sysvarUpdates;
      if (vars != nullptr) (void)vars->decodeUpdate(message);  // logged there
      break;
    case ipd_core_buddyList:
      if (vars != nullptr) {
        if (const int result = vars->decodeBuddyList(message))
          logLine(1, "Cannot extract buddy list, error " + std::to_string(result));
      }
      break;
    case ipd_tel_qualityData:
      if (vars != nullptr) {
        // The transmit bit rate is kept in aux but comes with the codec mode status, not with this
        // message. Saving it around decode keeps it whatever decode writes there.
        const int32_t bitRate = vars->xmtStats.stats.aux;
        vars->xmtStats.stats.decode(message, now);
        vars->xmtStats.stats.aux = bitRate;
      }
      break;
    case ipd_codec_modeStatus:
    case ipd_codec_modeStatus2:
      if (vars != nullptr) {
        // The first code describes the transmit side and the second the receive side, with the
        // same field order. The bit rate is stored for transmit only; the receive rate comes with
        // ipd_codec_qualityData.
        StreamStats& s = code == ipd_codec_modeStatus ? vars->xmtStats : vars->rcvStats;
        uint32_t bitRate = 0;
        (void)message.getU32(s.codec);
        (void)message.getU32(s.sampleRate);
        (void)message.getU32(s.channels);
        if (message.getU32(bitRate) && code == ipd_codec_modeStatus)
          s.stats.aux = static_cast<int32_t>(bitRate);
      }
      break;
    case ipd_codec_qualityData:
      if (vars != nullptr) {
        vars->rcvStats.stats.decode(message, now);
        uint32_t bitRate = 0;
        if (message.getU32(bitRate)) vars->rcvStats.stats.aux = static_cast<int32_t>(bitRate);
      }
      break;
    case ipd_net_ifcStatus:
      // One message carries the interfaces one after another, so they must be read in array order.
      for (IfcStatus& status : ifcStatus) (void)IfcStatus::read(status, message);
      break;
    case ipd_core_call: callEvent(message, now); break;
    case ipd_core_notice: {
      QNTastr text;
      // The code is not used further, but it has to be read to bring the cursor to the time behind
      // it.
      uint32_t noticeCode = 0;
      uint64_t time = 0;
      (void)message.getAstr(text);
      (void)message.getU32(noticeCode);
      (void)message.getU64(time);
      addNotice(text.text(), time);
      break;
    }
    case ipd_net_wifiScan: wifiScan(message); break;
    // The outputs come before the inputs in the message.
    case ipd_hw_ppStatus:
      (void)message.getU32(ppOutputs);
      (void)message.getU32(ppInputs);
      break;
    case ipd_html_makeUpdate:
      reply(message, ipd_html_makeUpdate, kUpdateUnsupported);
      logLine(1, kUpdateUnsupported);
      break;
    case ipd_html_swInfo: reply(message, ipd_html_swInfo, bankText()); break;
    case ipd_html_reboot: {
      // The starting values stand for a plain reboot: selectBankAndReboot takes -1 as no bank
      // change.
      int32_t bank = -1;
      uint8_t reboot = 1;
      (void)message.getI32(bank);
      (void)message.getU8(reboot);
      selectBankAndReboot(bank, reboot != 0);
      break;
    }
    case ipd_sip_regStatus: {
      uint32_t status = 0;
      if (!message.getU32(status) || vars == nullptr) break;
      // Only a change is logged, while the status is passed on every time, even when it is the
      // same.
      if (status != vars->sipStatus)
        logLine(1, "SIP status change: " + std::to_string(vars->sipStatus) + " -> " +
                       std::to_string(status));
      vars->setSipStatus(status);
      break;
    }
    case ipd_rs232_control: {
      uint32_t sub = 0;
      int32_t state = 0;
      QNTastr name;
      // Other sub-codes leave the text as it is. A negative state means no device, whatever name
      // follows.
      if (!message.getU32(sub) || sub != kRs232Installed || !message.getI32(state)) break;
      (void)message.getAstr(name);
      rs232Text = state >= 0 ? QNTastr((std::string(name.text()) + " installed").c_str())
                             : QNTastr("Not installed");
      break;
    }
    case ipd_stor_configTransfer: {
      QNTastr file;
      uint32_t operation = 0;
      (void)message.getAstr(file);
      (void)message.getU32(operation);
      // The cleaned name is for the log only; the host gets the name as it was received.
      logLine(1, "XML-config file " + safeLogText(file.text()) + ", typ " +
                     std::to_string(operation) + " ready for return");
      if (host_ != nullptr) host_->configReady(file.text(), operation);
      break;
    }
    case ipd_codec_aesInfo: (void)AESinfo::read(aesInfo, message); break;
    case ipd_codec_clockSync: (void)message.getU32(inputState); break;
    default: break;
  }
}

// Expects vars to be set, which dispatch has checked. With status, an entry is name, group and
// status; a group entry is just a name.
void MyHtmlClient::directoryList(QNTudpcommMsg& message, bool withStatus) {
  // Entries are read until the message is exhausted or an entry is cut short; those read
  // are answered on the parked query.
  while (message.remaining() >= 2) {
    QNTastr name;
    if (!message.getAstr(name)) break;
    if (withStatus) {
      QNTastr group;
      int8_t status = 0;
      // An entry without its status is dropped whole, so a name and group alone add no device.
      if (!message.getAstr(group) || !message.getI8(status)) break;
      vars->addDevice(name.text(), group.text(), status);
    } else {
      vars->addGroup(name.text());
    }
  }
  Jzon::Array& list = withStatus ? vars->devicesArray : vars->groupsArray;
  (void)vars->sendServerResponse(withStatus ? &vars->devicesWriter : &vars->groupsWriter);
  // Emptied only after the response, which is written from this list; the next query then starts
  // without old entries.
  list.clear();
}

void MyHtmlClient::registered(QNTudpcommMsg& message) {
  uint32_t own = 0, serverIp = 0;
  uint16_t port = 0;
  QNTastr name;
  (void)message.getU32(own);
  (void)message.getU16(port);
  (void)message.getU32(serverIp);
  (void)message.getAstr(name);
  regServerIp = serverIp;
  regServerName = name;
  logLine(1, "Registered: own public IP = " + dottedQuad(own) + ":" + std::to_string(port) +
                 ", server = " + dottedQuad(serverIp) + " (" + safeLogText(name.text()) + ")");
}

void MyHtmlClient::callEvent(QNTudpcommMsg& message, int64_t now) {
  if (vars == nullptr) return;
  // Any call event ends the idle state; only kIdle below sets it again.
  vars->callIdle = 0;
  uint32_t state = 0, protocol = 0, cause = 0;
  (void)message.getU32(state);
  (void)message.getU32(protocol);
  (void)message.getU32(cause);
  std::string line;
  QNTastr peer;
  switch (state) {
    case QNNcallState::kCallRequestAccepted:
      (void)message.getAstr(peer);
      vars->callPeer = peer;
      // The protocol number comes from the hub: one it has no name for is told as a number.
      line = std::string("Outgoing ") +
             (BuddyProtocol::name(protocol) != nullptr ? BuddyProtocol::name(protocol)
                                                       : std::to_string(protocol)) +
             " call to " + peer.text();
      vars->callStatus = "Outgoing call";
      break;
    case QNNcallState::kIncomingAutoanswer:
    case QNNcallState::kIncoming:
      (void)message.getAstr(peer);
      vars->callPeer = peer;
      line = std::string("Ringing call from ") + peer.text();
      vars->callStatus =
          state == QNNcallState::kIncomingAutoanswer ? "Autoanswering call" : "Ringing call";
      break;
    case QNNcallState::kDiscAccepted:
      // The status text stays as it was until the kIdle event reports the end of the call.
      vars->reapplyCallCodecSettings();
      line = "Disconnect issued";
      break;
    case QNNcallState::kConnected: {
      // Start of the call duration. Zero stands for no connected call, which the kIdle case relies
      // on.
      vars->connectTick = static_cast<uint64_t>(now);
      std::string status = "Connected";
      // For this state the cause field tells the kind of connection, not a reason for
      // disconnecting.
      if (cause != QNNdiscCause::kConnDirect) status += " (thru server)";
      vars->callStatus = status.c_str();
      line = status;
      break;
    }
    case QNNcallState::kIdle: {
      std::string status = "Not connected";
      line = "Idle";
      vars->callIdle = 1;
      if (const char* text = disconnectText(cause)) {
        status += std::string(": ") + text;
        line += std::string(": ") + text;
      }
      vars->callStatus = status.c_str();
      // A call that was never connected gets no duration. Ticks are microseconds and the division
      // cuts off: 90,500,000 ticks give 90 sec.
      if (vars->connectTick != 0) {
        const int64_t seconds = (now - static_cast<int64_t>(vars->connectTick)) / 1'000'000;
        line += ", call duration " + std::to_string(seconds) + " sec";
      }
      vars->connectTick = 0;
      break;
    }
    default: break;
  }
  // A state not handled above leaves the line empty and adds nothing to the user information.
  if (!line.empty()) addUserInfo(line.c_str());
}

void MyHtmlClient::wifiScan(QNTudpcommMsg& message) {
  wifiList.clear();
  while (message.remaining() > 0) {
    WifiScanResult entry;
    int16_t level = 0;
    if (!message.getAstr(entry.ssid) || !message.getI16(level) || !message.getU32(entry.encryption))
      break;
    // The signed level is kept as unsigned, which preserves the order among negative levels: -40
    // becomes 65496 and -70 becomes 65466, so -40 is listed first.
    entry.level = static_cast<uint16_t>(level);
    // After the last entry that the new one is not below: equal levels keep their order.
    const auto at = std::upper_bound(
        wifiList.begin(), wifiList.end(), entry,
        [](const WifiScanResult& a, const WifiScanResult& b) { return a.level > b.level; });
    wifiList.insert(at, entry);
  }
}

void MyHtmlClient::addUserInfo(const char* text) {
  const QNTti64 now = clock_();
  userInfos.push_back(Uinfo{now, escape(dateTimeText(now) + " " + (text ? text : ""))});
  // Entries older than one hour go, oldest first. The entry just added has age zero, so it stays.
  while (!userInfos.empty() && now.t - userInfos.front().time.t > kUserInfoAgeUs)
    userInfos.pop_front();
}

void MyHtmlClient::addNotice(const char* text, uint64_t time) {
  if (text == nullptr || *text == '\0') return;
  // Line breaks become blanks, so each notice takes one line in the list.
  const QNTastr flat = QNTastr::fromTextBreaks(QNTastr(text), QNTastr(" "));
  QNTti64 stamp;
  stamp.t = static_cast<int64_t>(time);
  notices.push_back(escape(dateTimeText(stamp) + " " + flat.text()));
  // The 101st notice pushes out the first. Order is by arrival, not by the time carried in the
  // message.
  if (static_cast<int>(notices.size()) > kMaxNotices) notices.pop_front();
}

std::string MyHtmlClient::bankText() const {
  const QNTastr primary = versionText(flashLayout, 0, "unknown");
  const QNTastr secondary = versionText(flashLayout, 1, "unknown");
  const QNTastr& current = runningSecondary(flashLayout) ? secondary : primary;
  return std::string("  Primary  : ") + primary.text() + "\n  Secondary: " + secondary.text() +
         "\n  Current  : " + current.text() + "\n";
}

void MyHtmlClient::sendVersionNumbers() {
  const QNTastr bank0 = versionText(flashLayout, 0, "");
  const QNTastr bank1 = versionText(flashLayout, 1, "");
  const uint32_t running = runningSecondary(flashLayout) ? 1 : 0;
  for (int i = 0; i < 2; ++i) {
    QNTudpcommMsg& message = newMsg();
    message.putU32(ipd_html_swVersions).putAstr(bank0).putAstr(bank1).putU32(running);
    (void)sendMsg(message, 0);  // sent again on the next presence
  }
  // The message always gives bank 0 before bank 1 with the running index behind them; the log line
  // puts the running bank's version first.
  const QNTastr& mine = running == 1 ? bank1 : bank0;
  const QNTastr& other = running == 1 ? bank0 : bank1;
  logLine(1, std::string("Version numbers sent: (") + mine.text() + ") (" + other.text() + ")");
}

void MyHtmlClient::checkBootManager() {
  if (flashLayout == nullptr) return;
  const int state = flashLayout->bootConfigState();
  // Zero means nothing to do. A negative state is a read error and a positive one an outdated
  // version; both lead to the installation below.
  if (state == 0) return;
  if (state < 0) {
    logLine(1, "grubX.conf version could not be read, error " + std::to_string(state));
  } else {
    logLine(1, "grubX.conf version V" + std::to_string(flashLayout->bootConfigVersion()) +
                   " is outdated");
  }
  logLine(1, "grubX.conf update result = " + std::to_string(flashLayout->installBootConfig()));
}

void MyHtmlClient::selectBankAndReboot(int32_t bank, bool reboot) {
  if (bank >= 0) {
    // A bank whose version cannot be read holds no software to start: the boot files
    // stay as they are and nothing restarts.
    const bool holdsSoftware = flashLayout != nullptr && flashLayout->hasBankVersion(bank);
    const int result = !holdsSoftware
                           ? (flashLayout != nullptr ? QNNupdateError::kVersionFileMissing
                                                     : QNNupdateError::kNotReady)
                           : flashLayout->selectBootConfig(bank, true);
    logLine(1, std::string("Changed bank to ") + (bank == 0 ? "primary" : "secondary") +
                   ", res=" + std::to_string(result));
    // A failed bank change returns before the reboot, so the unit does not restart on a selection
    // that was not made.
    if (result != 0) {
      const char* why = !holdsSoftware           ? "No software in that bank"
                        : flashLayout != nullptr ? flashLayout->errorText().text()
                                                 : "";
      logLine(1, std::string("Bootmgr error: '") + why + "'");
      return;
    }
  }
  if (reboot) {
    QNTudpcommMsg& message = newMsg();
    message.putU32(ipd_core_shutdown);
    (void)sendMsg(message, 0);  // the reboot follows all the same
    if (flashLayout != nullptr) flashLayout->reboot(kRebootDelaySeconds);
    logLine(1, "Reboot issued...");
  } else {
    logLine(1, "Reboot suppressed!!");
  }
}
