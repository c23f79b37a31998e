/*
 * Receives the hub's messages on the select loop and spreads their contents over the user
 * interface. Each message is dispatched by its code to a handler that reads the fields in their
 * order on the wire and passes them to the model, the desktop's windows, the popup or the panel.
 * Call messages also keep the model's call state, and the step from the previous state decides
 * whether a disconnect is reported. After each message the variables changed by the handler are
 * sent. A panel must be attached before the first message is handled.
 */
#include "app/ui/process/UIclient.h"

#include <cstdio>
#include <string>
#include <vector>

#include "QNFTlib/containers/QNTquicksort.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "app/common/AESinfo.h"
#include "app/common/Buddy.h"
#include "app/common/BuddyProtocol.h"
#include "app/common/CallStatus.h"
#include "app/common/IPClogger.h"
#include "app/common/IfcStatus.h"
#include "app/common/MessageCodes.h"
#include "app/common/QNFsanitizeName.h"
#include "app/common/SharedNames.h"
#include "app/common/WifiScanResult.h"
#include "app/ui/calls/R7browse.h"
#include "app/ui/desktop/R7desktop.h"
#include "app/ui/framework/R7popup.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/process/UIfrontpanel.h"
#include "platform/board/Board.h"

namespace {

// The disconnect reason that is no news after an unanswered incoming call.
constexpr uint32_t kNotAnswering = QNNdiscCause::kTimoDevice;
// Message 170's sub-code of a serial device and its states.
constexpr uint32_t kSerialDevice = 5;
constexpr int32_t kSerialRemoved = -1;
constexpr int32_t kSerialAttached = 1;

constexpr const char* kInvalidNameNotice =
    "The unit's 'device name' is invalid!! Please go to the Setup / TAVIX server page and "
    "correct the name. It may contain only characters a-z, A-Z, 0-9, dot (.), dash (-), "
    "underscore (_) and may not be longer than 31 characters.";
constexpr const char* kRoutedNotice =
    "Cannot connect directly to far side.\nAudio data routed through the server.";
constexpr const char* kBusyNotice = "A call is already in progress.\nPlease disconnect first!";

// The values of a message, as many as there are; the rest keep 0.
void readWords(QNTudpcommMsg& message, uint32_t* values, int n) {
  // Stops at the first value that is not there. The callers pass zeroed arrays, which is what
  // makes the missing values read as 0.
  for (int i = 0; i < n; ++i) {
    if (!message.getU32(values[i])) return;
  }
}

// Names of message 7 (name, a text, a byte each) or 13 (one text each), read while more
// than minRest bytes remain. An entry cut short ends the list and adds nothing.
std::vector<QNTastr> readNames(QNTudpcommMsg& message, bool withDetails) {
  const int minRest = 1;
  std::vector<QNTastr> names;
  // A device entry is added only after its text and flag were read too, although both are thrown
  // away; skipping them is what brings the next name into position.
  while (message.remaining() > minRest) {
    QNTastr name;
    if (!message.getAstr(name)) break;
    if (withDetails) {
      QNTastr unused;
      uint8_t flag = 0;
      if (!message.getAstr(unused) || !message.getU8(flag)) break;
    }
    names.push_back(name);
  }
  return names;
}

std::string text(const QNTastr& s) {
  return std::string(s.text(), static_cast<size_t>(s.length()));
}

}  // namespace

UIclient::UIclient(IPClogger* logger) : HubClient(QNNclientType::kUI), logger_(logger) {}

// The desktop pointer is kept beside the panel's, so the panel must have built its windows before
// this call. Both are used unchecked by the handlers.
void UIclient::attach(UIfrontpanel* panel) {
  panel_ = panel;
  desktop_ = panel->desktop();
}

// Takes at most one message per call; a null message means there is nothing to handle, and the
// result is true either way.
bool UIclient::onReceive(int64_t now) {
  QNTudpcommMsg* message = receive(-1);
  if (message == nullptr) return true;
  uint32_t code = 0;
  (void)message->getU32(code);  // receive() answers only messages that hold a code
  handle(code, *message, now);
  return true;
}

void UIclient::sendNote(const char* note) {
  (void)sendNotice(note);  // without a link the notice is lost, as every send then
}

// The one place that maps message codes to handlers. The handlers may change model variables
// without sending them, since the call after the switch does that for each code, the ignored ones
// included.
void UIclient::handle(uint32_t code, QNTudpcommMsg& message, int64_t now) {
  R7sysifc* model = panel_->sysifc();
  switch (code) {
    case ipd_tel_peerStatus:
      desktop_->setServerLight(true, "Buddy status");
      model->applyBuddyStatus(message, now, loop());
      desktop_->onBuddyStatus();
      break;
    case ipd_tel_clientList:
    case ipd_tel_groupList: onNames(code, message, now); break;
    case ipd_tel_registered:
      desktop_->setServerLight(true, "Registered");
      model->onRegistered();
      break;
    case ipd_core_sysvarUpdate: onVariables(message); break;
    case ipd_core_buddyList: onBuddyList(message); break;
    // The number is how many values the record holds, 8 from the link and 9 from the codec;
    // onQuality also tells the two sources apart by it.
    case ipd_tel_qualityData: onQuality(message, 8, now); break;
    case ipd_codec_qualityData: onQuality(message, 9, now); break;
    case ipd_codec_modeStatus: onModeStatus(message, false); break;
    case ipd_codec_modeStatus2: onModeStatus(message, true); break;
    case ipd_net_ifcStatus: onInterfaces(message); break;
    case ipd_core_call: onCall(message); break;
    case ipd_core_notice: onNotice(message); break;
    case ipd_core_unregistered: onUnregistered(message); break;
    case ipd_net_wifiScan: onWifiScan(message); break;
    case ipd_html_swVersions: onVersions(message); break;
    case ipd_hw_ppStatus: onParport(message); break;
    case ipd_ui_addBuddy: onAddBuddy(message); break;
    case ipd_ui_clearHistory: onClearHistory(); break;
    case ipd_rs232_control: onSerialDevice(message); break;
    case ipd_codec_aesInfo: onAesInfo(message); break;
    case ipd_tel_natType:
    case ipd_codec_decoderLock:
    case ipd_sip_regStatus:
    case ipd_ui_ledPattern:
    case ipd_codec_clockSync: onWord(code, message); break;
    default: break;  // 117, 174 and unknown codes change nothing
  }
  (void)model->sendChangedVariables();
}

void UIclient::onNames(uint32_t code, QNTudpcommMsg& message, int64_t now) {
  const bool devices = code == ipd_tel_clientList;
  // Set before the list is judged, because even a device list that is dropped below shows that the
  // server answers.
  desktop_->setServerLight(true, devices ? "Device list" : "Group list");
  R7browseDevices* browser = desktop_->browseDevices;
  // Refusals are logged through the model's budget, with the time and loop it asks for, rather
  // than straight to the logger.
  LogBudget& refusals = panel_->sysifc()->refusals;
  if (devices && !browser->browseOpen()) {
    // Nobody asked for it: it would only pile up in the device list.
    refusals.log(now, 1, "Device list dropped: no device browse open", loop());
    return;
  }
  const std::vector<QNTastr> names = readNames(message, devices);
  if (devices) {
    // The browser takes what fits and returns how many names it refused, so a long list is shown
    // in part and only the excess is logged.
    const int refused = browser->showDevices(names);
    if (refused > 0)
      refusals.log(now, 1,
                   "Device list: " + std::to_string(refused) +
                       " entries refused, the browse list is full (" +
                       std::to_string(R7browseDevices::kMaxDevices) + " devices)",
                   loop());
  } else {
    desktop_->browseGroups->showGroups(names);
  }
}

void UIclient::onWord(uint32_t code, QNTudpcommMsg& message) {
  uint32_t value = 0;
  (void)message.getU32(value);  // a missing value reads as 0
  R7status* status = desktop_->status;
  switch (code) {
    case ipd_tel_natType: status->setNatType(value); break;
    case ipd_codec_decoderLock: status->setDecoderLock(value); break;
    case ipd_sip_regStatus: status->setSipStatus(static_cast<int32_t>(value)); break;
    // Only the low byte is the pattern: 0x1FF is written as 0xFF.
    case ipd_ui_ledPattern: panel_->writeLed(static_cast<uint8_t>(value & 0xFF)); break;
    case ipd_codec_clockSync: status->setSource(value); break;
    default: break;
  }
}

void UIclient::onVariables(QNTudpcommMsg& message) {
  // Copied before decoding, as decodeVariables may replace the name. The comparison below needs
  // both values.
  const QNTastr before = desktop_->tavixServer->deviceName();
  (void)panel_->sysifc()->decodeVariables(message);  // a failing item is logged there
  panel_->applySettings();
  desktop_->status->followTimeZone();
  const QNTastr after = desktop_->tavixServer->deviceName();
  // The notice goes out only when this update changed the name and sanitizing would alter it. An
  // update that leaves a bad name as it was does not repeat the notice.
  if (after != before && QNFsanitizeName(after.text()) != after) sendNote(kInvalidNameNotice);
}

void UIclient::onBuddyList(QNTudpcommMsg& message) {
  R7sysifc* model = panel_->sysifc();
  const int code = model->decodeBuddyList(message);
  if (code < 0) {
    logger_->logLine(1, "Buddy list dissection error " + std::to_string(code));
  } else {
    logger_->logLine(1,
                     "Buddy list received, " + std::to_string(model->buddies.count()) + " entries");
  }
  // Runs after a decoding error too, so the windows follow whatever the model holds by then.
  desktop_->onBuddyList();
}

void UIclient::onQuality(QNTudpcommMsg& message, int values, int64_t now) {
  // Filled from index 1, so the numbering matches the order in the message; ten places are needed
  // for the 9 values of the codec.
  uint32_t v[10] = {};  // v[1] .. v[values]
  readWords(message, v + 1, values);
  R7qualityRecord record;
  // The record has its own order: the sixth value comes first, then values 1 to 5, then the ninth
  // (or 0) and the eighth. The seventh is read to keep the position but not passed on.
  record.values[0] = v[6];
  for (int i = 1; i <= 5; ++i) record.values[i] = v[i];
  record.values[6] = values == 9 ? v[9] : 0;  // the link's record has no such value
  record.values[7] = v[8];
  record.received = static_cast<uint64_t>(now);
  desktop_->status->setQuality(record, values == 9);
}

void UIclient::onModeStatus(QNTudpcommMsg& message, bool second) {
  uint32_t values[4] = {};
  readWords(message, values, 4);
  if (second) values[3] = 0;  // not passed on
  desktop_->status->setCodecMode(values, second);
}

void UIclient::onInterfaces(QNTudpcommMsg& message) {
  IfcStatus records[IfcStatus::kInterfaces];
  // Reads all records in a fixed order, as the position in the message is what tells the
  // interfaces apart.
  for (IfcStatus& record : records) (void)IfcStatus::read(record, message);  // missing: clear
  desktop_->status->setIfcStatus(records);
  std::string line;
  for (const IfcStatus& r : records) {
    line += QNTipv4ToText(r.address, nullptr);
    line += "/";
    line += QNTipv4ToText(r.netmask, nullptr);
    line += "/";
    line += QNTipv4ToText(r.gateway, nullptr);
    // Three letters close each entry: d or s for DHCP or static, c when configured, + when
    // present. An interface with DHCP that is configured and present ends in "dc+", a static one
    // that is neither in "s--".
    line += r.dhcp != 0 ? 'd' : 's';
    line += r.configured != 0 ? 'c' : '-';
    line += r.present != 0 ? '+' : '-';
    line += ' ';
  }
  logger_->logLine(1, line);
}

// Reads the three leading words, logs them as text, stores the new state and tells the desktop,
// then does what the particular state needs. The peer's name follows the words and is read only in
// the states that use it. Missing words count as 0.
void UIclient::onCall(QNTudpcommMsg& message) {
  uint32_t state = 0;
  uint32_t mode = 0;
  uint32_t info = 0;
  (void)message.getU32(state);
  (void)message.getU32(mode);
  (void)message.getU32(info);
  const BuddyProtocol protocol(static_cast<int>(mode));
  const char* progress = callProgressTexts.text(static_cast<int>(state), "<unknown>");
  const char* reason = discReasonNames.word(static_cast<int>(info), "<unknown>");
  logger_->logLine(1, "Call status received: " + std::to_string(state) + "-" + progress +
                          ", mode: " + BuddyProtocol::name(protocol.value()) +
                          ", info: " + std::to_string(info) + "-" + reason);
  R7sysifc* model = panel_->sysifc();
  // Saved before it is overwritten: onIdle needs the state the call came from.
  const int32_t previous = model->callState;
  model->callState = static_cast<int32_t>(state);
  desktop_->onCallState(static_cast<int32_t>(state), protocol.value());
  QNTastr peer;
  switch (state) {
    case QNNcallState::kCallRequestAccepted:
    case QNNcallState::kIncomingAutoanswer:
      (void)message.getAstr(peer);
      desktop_->setPeerName(peer);
      // The flag is true for a call requested here and false for an incoming one, here the
      // automatically answered kind.
      desktop_->history->addEntry(state == QNNcallState::kCallRequestAccepted, peer);
      break;
    case QNNcallState::kConnected:
      (void)message.getAstr(peer);
      // An empty name keeps the one set when the call was requested or came in.
      if (!peer.isEmpty()) desktop_->setPeerName(peer);
      onConnected(info, protocol.value());
      break;
    case QNNcallState::kIdle: onIdle(info, previous); break;
    case QNNcallState::kIncoming:
      (void)message.getAstr(peer);
      onIncoming(peer);
      break;
    default: break;
  }
}

void UIclient::onConnected(uint32_t info, uint32_t protocol) {
  // A connected state with a cause other than direct or through the server is treated as a
  // refusal: it yields the busy notice and leaves the popup as it is.
  if (info != QNNdiscCause::kConnDirect && info != QNNdiscCause::kConnServer) {
    sendNote(kBusyNotice);
    return;
  }
  // RTP calls end here, with neither the popup dismissed nor a routing notice.
  if (protocol == BuddyProtocol::kRTP) return;
  R7popup* popup = panel_->sysifc()->popup;
  // The popup is cleared before the routing notice is sent, so what was on show for the call setup
  // goes first.
  if (popup != nullptr) popup->dismiss(0);
  if (info == QNNdiscCause::kConnServer) sendNote(kRoutedNotice);
}

void UIclient::onIdle(uint32_t info, int32_t previous) {
  // A cause without a text is not worth a notice, so the null result ends the handler quietly.
  const char* reason = disconnectText(info);
  if (reason == nullptr) return;
  // An incoming call nobody took ends with this cause, which the user need not be told. The same
  // cause after another state, such as an accepted request, is still reported.
  if (info == kNotAnswering && previous == static_cast<int32_t>(QNNcallState::kIncoming)) return;
  sendNote((std::string("Disconnect reason:\n") + reason).c_str());
}

// Brings up the call on the desktop, wakes the panel so that it can be seen, enters the call in
// the history as incoming and asks the hardware process to ring.
void UIclient::onIncoming(const QNTastr& caller) {
  desktop_->incomingCall(caller);
  desktop_->setPeerName(caller);
  (void)panel_->wake();
  desktop_->history->addEntry(false, caller);
  TxMsg& melody = newMsg();
  melody.putU32(ipd_hw_playMelody);
  melody.putString(kRingMelody);
  (void)melody.send(QNNclientType::kHardware);  // no hardware process: no ring
}

void UIclient::onNotice(QNTudpcommMsg& message) {
  QNTastr note;
  uint32_t type = 0;
  uint64_t time = 0;
  (void)message.getAstr(note);
  (void)message.getU32(type);
  (void)message.getU64(time);
  R7popup* popup = panel_->sysifc()->popup;
  if (popup == nullptr) return;
  // An empty text is the request to take down a notice of the given type. It returns before the
  // wake below, so a dismissal does not wake the panel.
  if (note.isEmpty()) {
    popup->dismiss(static_cast<int>(type));
    return;
  }
  (void)panel_->wake();
  popup->show(note, time, static_cast<int>(type));
}

void UIclient::onUnregistered(QNTudpcommMsg& message) {
  // Preset to all ones so that a message without a reason shows as "From core (-1)" and cannot be
  // mistaken for reason 0.
  uint32_t reason = 0xFFFFFFFF;
  (void)message.getU32(reason);
  // The longest text, with the reason -2147483648, takes 23 characters and the terminator, so 32
  // bytes hold it.
  char text[32];
  std::snprintf(text, sizeof(text), "From core (%d)", static_cast<int>(reason));
  desktop_->setServerLight(false, text);
}

void UIclient::onWifiScan(QNTudpcommMsg& message) {
  QNTvector<WifiScanResult> list;
  while (message.remaining() > 0) {
    WifiScanResult entry;
    if (!message.getAstr(entry.ssid) || !message.getU16(entry.level) ||
        !message.getU32(entry.encryption))
      break;  // a cut entry ends the list
    list.add(entry);
  }
  // A scan without one whole entry returns here, and the desktop keeps the list it has.
  if (list.count() == 0) return;
  (void)sortWifiScanResults(list);
  // Runs after sortWifiScanResults, so this comparison has the last word on the order; fewer than
  // two entries need no sorting.
  if (list.count() >= 2) list.sort(QNTquicksort<WifiScanResult>(), QNTcompareLS<WifiScanResult>(0));
  desktop_->onWifiScan(list);
}

void UIclient::onVersions(QNTudpcommMsg& message) {
  QNTastr a;
  QNTastr b;
  uint32_t index = 0;
  (void)message.getAstr(a);
  (void)message.getAstr(b);
  (void)message.getU32(index);
  desktop_->software->setVersions(a, b, index);
  // The status window shows one version only: the first text for index 0, the second for any other
  // index. The software window gets both texts and the index.
  desktop_->status->setVersion(index == 0 ? a : b);
}

void UIclient::onParport(QNTudpcommMsg& message) {
  uint32_t p = 0;
  uint32_t q = 0;
  (void)message.getU32(p);
  (void)message.getU32(q);
  // Both windows take the words in the reverse of their order in the message, the second one
  // first. Keep the two calls alike when changing either.
  desktop_->parport->setStates(q, p);
  desktop_->status->setGpio(q, p);
}

// Turns an address and an optional screen name into a phonebook entry. An empty address is ignored
// without a log line, and one that cannot be parsed is logged and adds nothing.
void UIclient::onAddBuddy(QNTudpcommMsg& message) {
  QNTastr address;
  QNTastr screenName;
  (void)message.getAstr(address);
  (void)message.getAstr(screenName);
  if (address.isEmpty()) return;
  Buddy buddy;
  buddy.clear();
  int code = buddy.parseUri(address);
  if (code != 0) {
    // The address comes from the message, so it is escaped before it goes into a log line.
    logger_->logLine(1, "Cannot make buddy from <" + platform::escapeLine(text(address)) +
                            ">, error " + std::to_string(code));
    return;
  }
  // The nickname is the screen name if one was sent, else the name found in the address; with
  // neither, it stays as parsing left it.
  if (!screenName.isEmpty()) {
    buddy.nickname = screenName;
  } else if (!buddy.name.isEmpty()) {
    buddy.nickname = buddy.name;
  }
  std::printf("UI added buddy: %s\n", platform::escapeLine(buddy.describe("").text()).c_str());
  code = panel_->sysifc()->addBuddy(buddy);
  if (code != 0) {
    logger_->logLine(1, "Cannot add buddy <" + platform::escapeLine(text(address)) + ">, error " +
                            std::to_string(code));
  }
  // Reached after a refused entry as well, so the windows are refreshed in both cases.
  desktop_->onBuddyList();
}

void UIclient::onClearHistory() {
  (void)panel_->sysifc()
      ->history.clear();  // a file that cannot be written keeps the list empty all the same
  desktop_->history->reloadList();
}

void UIclient::onSerialDevice(QNTudpcommMsg& message) {
  uint32_t sub = 0;
  (void)message.getU32(sub);
  // The message code serves other sub-codes too; those end here before any further field is read.
  if (sub != kSerialDevice) return;
  int32_t state = 0;
  QNTastr name;
  (void)message.getI32(state);
  (void)message.getAstr(name);
  // The status window gets every state, while only -1 (removed) and 1 (attached) produce a notice.
  // A missing state reads as 0 and so gives none.
  desktop_->status->setRs232(state);
  if (state == kSerialRemoved) sendNote(("RS232 device " + text(name) + " removed.").c_str());
  if (state == kSerialAttached) sendNote(("RS232 device " + text(name) + " attached.").c_str());
}

void UIclient::onAesInfo(QNTudpcommMsg& message) {
  AESinfo info;
  (void)AESinfo::read(info, message);  // a short record keeps the values read
  // Lock and profile are logged as 1 or 0 whatever their non-zero value; the status window gets
  // the record as it was read.
  logger_->logLine(1, "AESinfo lock=" + std::to_string(info.lock != 0 ? 1 : 0) +
                          " prof=" + std::to_string(info.profile != 0 ? 1 : 0) +
                          " srInd=" + std::to_string(static_cast<int32_t>(info.rateIndex)) +
                          " srReal=" + std::to_string(static_cast<int32_t>(info.sampleRate)) +
                          " lckChg=" + std::to_string(info.lockChanges));
  desktop_->status->setAesInfo(info);
}
