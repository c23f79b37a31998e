// The hub's table of message codes: what happens to each message addressed to the hub.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "MyClient.h"
#include "MyServer.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/hub/QNFipv4Text.h"
#include "QNFTlib/hub/formatUtcDateTime.h"
#include "QNFTlib/time/QNTti64.h"
#include "app/common/IPClogger.h"
#include "app/common/IfcStatus.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/core/server/CallManager.h"

namespace {

// Codes the hub passes on to every other client and does nothing else with.
bool isForwardOnly(uint32_t code) {
  // handle() looks here before its switch, so a code added to this list no longer reaches a row
  // there.
  static constexpr uint32_t kCodes[] = {
      ipd_tel_peerStatus,      ipd_tel_clientList,    ipd_tel_natType,
      ipd_tel_peerRejected,    ipd_tel_data,          ipd_tel_groupList,
      ipd_codec_connectFailed, ipd_codec_pushStarted, ipd_codec_pushFailed,
      ipd_tel_serverAvailable, ipd_tel_qualityData,   ipd_codec_modeStatus,
      ipd_codec_modeStatus2,   ipd_codec_decoderLock, ipd_codec_qualityData,
      ipd_net_wifiScan,        ipd_net_ethStatus,     ipd_unnamed68,
      ipd_tel_ipLocation,      ipd_html_swVersions,   ipd_hw_ppStatus,
      ipd_codec_ancData,       ipd_unnamed150,        ipd_rs232_control,
      ipd_codec_aesInfo,       ipd_unnamed174,        ipd_codec_clockSync};
  for (uint32_t c : kCodes) {
    if (c == code) return true;
  }
  return false;
}

// Takes the next string and moves the read position on, so calls have to follow the order of the
// fields in the message.
QNTastr readText(QNTudpcommMsg& msg) {
  QNTastr text;
  msg.getAstr(text);
  return text;
}

}  // namespace

// A message too short to hold a code is dropped without a log line. A code above ipd_lastCode,
// such as 179, skips the handlers and is logged as unknown.
void MyServer::dispatch(MyClient& from, QNTudpcommMsg& msg) {
  uint32_t code = 0;
  if (!msg.getU32(code)) return;
  if (code <= ipd_lastCode && handle(from, msg, code)) return;
  QNTastrs text;
  text << "Unknown message, ID " << code << " from cleient type " << from.type();
  logLine(text, 3);
}

// Handlers get the message with the read position just behind the code. True means that the code
// has a row, not that the content was valid; false makes dispatch() log it as unknown.
bool MyServer::handle(MyClient& from, QNTudpcommMsg& msg, uint32_t code) {
  if (isForwardOnly(code)) {
    forwardToOthers(&from, msg, true);
    return true;
  }
  switch (code) {
    case ipd_core_shutdown: onShutdownRequest(from); return true;
    case ipd_core_clientStats: sendClientStats(from); return true;
    case ipd_tel_serverError: onServerError(msg); return true;
    case ipd_core_sysvarUpdate: from.procSysvarUpdate(msg); return true;
    case ipd_core_sysvarRequest: sendRequestedVariables(from, msg); return true;
    case ipd_core_sysvarRequestAll: sendAllVariables(from); return true;
    case ipd_core_buddyList: onBuddyList(from, msg); return true;
    case ipd_core_buddyListRequest: sendBuddyList(from); return true;
    case ipd_net_dnsList: onDnsList(from, msg); return true;
    case ipd_core_invalidCodecModes:
      sendNotice("Selected codec modes\nare not valid !?", false, 0);
      return true;
    case ipd_core_notice: sendNotice(readText(msg), true, 0); return true;
    case ipd_tel_groupCreated: onGroupCreated(msg); return true;
    case ipd_tel_startupData: onStartupData(from, msg); return true;
    case ipd_core_debugLine: from.debugLines().add(readText(msg)); return true;
    case ipd_core_systemUpdate: onSystemUpdate(msg); return true;
    case ipd_core_updateMode: onUpdateMode(msg); return true;
    case ipd_core_trafficReport: onTrafficReport(msg); return true;
    case ipd_sip_regStatus: onSipRegStatus(from, msg); return true;
    case ipd_net_ifcEvent: onInterfaceEvent(from, msg); return true;
    case ipd_tel_newName: onNewName(from, msg); return true;
    case ipd_net_ifcStatus: onIfcStatus(from, msg); return true;
    default: return handleCall(from, msg, code);
  }
}

// The call manager's rows: what it is given, and whether the message is also passed on.
bool MyServer::handleCall(MyClient& from, QNTudpcommMsg& msg, uint32_t code) {
  // May still be null early in the run. Call messages then count as known and have no effect on
  // calls, while those that are also passed on still reach the other clients.
  CallManager* calls = theCallManager;
  switch (code) {
    case ipd_tel_userAlert:
      // The call manager hears of the ring before the other clients do. The next three rows turn
      // this round, so the others have the message before anything the call manager sends because
      // of it.
      if (calls != nullptr) calls->onRing(msg);
      forwardToOthers(&from, msg, true);
      return true;
    case ipd_tel_registered:
      forwardToOthers(&from, msg, true);
      if (calls != nullptr) calls->notifyStartup(CallManager::kDirectoryRegistered);
      return true;
    case ipd_tel_pushStop:
      forwardToOthers(&from, msg, true);
      if (calls != nullptr) calls->onPushStop();
      return true;
    case ipd_tel_externalTimeout:
      forwardToOthers(&from, msg, true);
      if (calls != nullptr) calls->onDataTimeout();
      return true;
    case ipd_tel_connStatus:
      // This report is not passed on as it came: the other processes learn of the call from the
      // status that the call manager broadcasts.
      if (calls != nullptr) calls->onRvcpStatus(msg);
      return true;
    case ipd_core_call:
      if (calls != nullptr) calls->onCommand(msg);
      return true;
    case ipd_core_panicDial:
      if (calls != nullptr) calls->onPanicDial(msg);
      return true;
    case ipd_sip_callStatus:
      if (calls != nullptr) calls->onSipStatus(msg);
      return true;
    default: return false;
  }
}

// Ends the process family without the diagnostic dump that a shutdown request by message makes
// first.
void MyServer::onShutdownSignal(int signalNumber) {
  // Ctrl-C reaches the hub and its run script alike, and the script then sends SIGTERM:
  // one shutdown serves both.
  if (shutdownState() != 0) return;
  const char* name = signalNumber == SIGTERM  ? "SIGTERM"
                     : signalNumber == SIGINT ? "SIGINT"
                                              : nullptr;
  QNTastrs text;
  text << "Server received shutdown request from signal ";
  if (name != nullptr) {
    text << name;
  } else {
    text << signalNumber;
  }
  logLine(text);
  shutdown();
}

void MyServer::sendClientStats(MyClient& to) {
  QNTastrs text;
  unsigned long long received = 0;
  unsigned long long sent = 0;
  for (int slot = 0; slot < maxClients(); ++slot) {
    const QNTudpServerCli* client = clientAt(slot);
    if (client == nullptr) continue;
    const QNTudpServerCli::Stats& s = client->stats();
    char connected[QNNutcText::kBufferSize];
    // connectTime is a tick value, so it has to be turned into UTC before it can be printed as a
    // date.
    formatUtcDateTime(QNTti64::fromTick(static_cast<int64_t>(s.connectTime)), connected, 11, 0);
    char line[160];
    // Lost is the sum of both directions. A line longer than 159 characters is cut to fit the
    // buffer.
    std::snprintf(line, sizeof line, "%-11s %s%6u-tx%6u-rx%6u-lost%23s\n", typeName(client),
                  connected, s.received, s.sent, s.lostFromClient + s.lostToClient,
                  s.address.toText(nullptr, 0, "", true));
    text << line;
    received += s.received;
    sent += s.sent;
  }
  // The addition binds tighter than <<, so one sum is printed: 120 received and 80 sent give "200
  // messages".
  text << received + sent << " messages\n";
  QNTudpcommMsg& msg = newMsg();
  msg.putAstr(text);
  (void)to.sendMsg(msg, 0);
}

void MyServer::onServerError(QNTudpcommMsg& msg) {
  int32_t code = 0;
  msg.getI32(code);
  const QNTastr error = readText(msg);
  // This code ends here, with neither a log line nor a notice to the user.
  if (code == -1006) return;
  QNTastrs text;
  text << "TAVIX server error, code " << code << " (" << error.text() << ")";
  logLine(text, 2);
  if (std::strcmp(error.text(), "Invalid group passw") == 0) {
    sendNotice("Bad group password specified!", false, 0);
  } else if (std::strcmp(error.text(), "Group not fo") == 0) {
    sendNotice("Bad group name specified!", false, 0);
  }
}

void MyServer::onDnsList(MyClient& from, QNTudpcommMsg& msg) {
  // Forwarding comes first, yet the reads below go on from behind the code, so it must leave the
  // read position alone. onStartupData and onSipRegStatus rely on this too.
  forwardToOthers(&from, msg, true);
  uint32_t unused = 0;
  msg.getU32(unused);
  QNTastrs text;
  text << "DNS addr:";
  uint32_t address = 0;
  // Takes whole addresses only: 14 bytes left give three addresses, and the last two bytes are
  // ignored.
  while (msg.remaining() >= 4 && msg.getU32(address)) {
    text << " " << QNFipv4Text(&address);
  }
  logLine(text);
}

void MyServer::onTrafficReport(QNTudpcommMsg& msg) {
  uint32_t v[5] = {};
  // The first of the five numbers is a client type. It comes first in the message but is printed
  // last, as a name behind the four counters.
  for (uint32_t& value : v) msg.getU32(value);
  char line[96];
  std::snprintf(line, sizeof line, "%7u-cnt%9u-byt%7u-nod%7u-ovr ", v[1], v[2], v[3], v[4]);
  QNTastrs text;
  text << line << clientTypeNames.word(static_cast<int>(v[0]), "<unknown>");
  logLine(text);
}

void MyServer::onGroupCreated(QNTudpcommMsg& msg) {
  const QNTastr name = readText(msg);
  // Starts as a failure, because 0 is the value that means the group was created.
  int32_t result = -1;
  msg.getI32(result);
  QNTastrs text;
  // The log shows the result unsigned and the notice shows it signed: -1 is logged as 4294967295,
  // while the user reads "Creation error -1".
  text << "Group creation response for [" << name.text() << "]: " << static_cast<uint32_t>(result);
  logLine(text);
  QNTastrs notice;
  if (result == 0) {
    notice << "Group " << name.text() << ":\n"
           << "Created successfully!";
  } else {
    notice << "Creation error " << result;
  }
  sendNotice(notice, false, 0);
}

void MyServer::onStartupData(MyClient& from, QNTudpcommMsg& msg) {
  forwardToOthers(&from, msg, true);
  uint32_t first = 0;
  // The type is tested first, so the number is read only from telephony's message. Other senders'
  // data is just forwarded.
  if (from.type() == QNNclientType::kTelephony && msg.getU32(first) && first == 3)
    sendNotice("EVDO/UMTS used on far side.\nUsing reduced bitrate!", false, 0);
}

void MyServer::onSipRegStatus(MyClient& from, QNTudpcommMsg& msg) {
  forwardToOthers(&from, msg, true);
  uint32_t status = 0;
  msg.getU32(status);
  // Takes 200 to 209 as registered: 202 counts, 401 does not.
  const bool registered = status >= 200 && status <= 209;
  if (registered && theCallManager != nullptr)
    theCallManager->notifyStartup(CallManager::kSipRegistered);
  // Each further success moves the time on and any other status clears it, so a nonzero time means
  // that the latest report was a success.
  sipRegisteredAt_ = registered ? QNFtickUs() : 0;
}

namespace {

// Indexed both by the interface number in the message and by the STREAMIFC setting, so the order
// is fixed; kWifi and kUmts have to match it.
const char* const kInterfaceNames[] = {"Eth0", "Usb0", "WiFi", "UMTS"};
// Indexed by the event number. kUsable and the cases in stickAdvice depend on the same order.
const char* const kEventNames[] = {"removed", "inserted", "installed & usable", "FAILED to install",
                                   "installing"};
constexpr uint32_t kWifi = 2;
constexpr uint32_t kUmts = 3;
constexpr uint32_t kUsable = 2;
constexpr int kMaxDeviceName = 30;

// The advice a network stick's event adds to its notice.
QNTastr stickAdvice(uint32_t event, uint32_t interface, const QNTastr& vendor,
                    const QNTastr& device) {
  // Every interface other than WiFi gets the UMTS wording, so the caller has to ask for these two
  // only.
  const bool wifi = interface == kWifi;
  QNTastrs text;
  switch (event) {
    case 0:
      text << "\n"
           << (wifi ? "This may be caused by unsufficient signal strength, a wrong SSID, "
                      "encryption method or password. "
                      "Please remove the WiFi stick and try again!"
                    : "This may be caused by unsufficient signal strength or incorrect access "
                      "parameters. Please "
                      "remove the UMTS/EVDO stick and try again!");
      break;
    case 1:
      text << "\n"
           << (wifi ? "Please select the network SSID, encryption method and access passsword in "
                      "the Setup / Network "
                      "/ WiFi/WLAN menu. Then change the 'Streaming Interface' to WiFi/WLAN."
                    : "Please select the proper settings for your provider in the Setup / Network "
                      "/ UMTS/EVDO menu. "
                      "Then change the 'Streaming Interface' to UMTS/EVDO.");
      break;
    case 2:
      text << "\nNetwork link successfully established! Please wait for the TAVIX server "
              "indication light before "
              "attempting a call.";
      break;
    // Only a failed installation names vendor and device. Event 4, still installing, falls to the
    // default and adds no advice.
    case 3: text << "\n(Vendor=" << vendor.text() << " Device=" << device.text() << ")"; break;
    default: break;
  }
  return text;
}

}  // namespace

// Logs the event, tells the user about WiFi and UMTS sticks, and reports what it means for the
// streaming interface. An event on Eth0 or Usb0 raises no notice.
void MyServer::onInterfaceEvent(MyClient& from, QNTudpcommMsg& msg) {
  uint32_t event = 0;
  uint32_t interface = 0;
  msg.getU32(event);
  msg.getU32(interface);
  QNTastr name = readText(msg);
  const QNTastr vendor = readText(msg);
  const QNTastr device = readText(msg);
  forwardToOthers(&from, msg, true);
  const int64_t streamIfc = varstore_.number(QNNsysvar::STREAMIFC, MyVarstore::kStreamIfcInitial);
  // Guards the two name tables, with five events and four interfaces. The setting is checked apart
  // from this: if it is out of range, the log line changes but a stick's notice still goes out.
  const bool known = event <= 4 && interface <= 3;
  QNTastrs line;
  if (known && streamIfc >= 0 && streamIfc <= 3) {
    line << "Eth info: " << kInterfaceNames[interface] << ": " << kEventNames[event]
         << ", streamIfc=" << kInterfaceNames[streamIfc];
  } else {
    line << "Eth info: ifc=" << interface << " or event=" << event << " is OOR!";
  }
  logLine(line);
  // Shortens the name for the notice alone; the other clients have already been sent the full one.
  if (name.length() > kMaxDeviceName) name.setLength(kMaxDeviceName);
  if (known && (interface == kWifi || interface == kUmts)) {
    QNTastrs notice;
    notice << kInterfaceNames[interface] << " device\n"
           << name.text() << "\n"
           << kEventNames[event] << stickAdvice(event, interface, vendor, device).text();
    // The last argument is 200 plus the interface, so 202 for WiFi and 203 for UMTS. For a usable
    // stick an empty notice goes out under that number before the real one.
    if (event == kUsable) sendNotice("", false, 200 + interface);
    sendNotice(notice, true, 200 + interface);
  }
  // Every event but "usable" counts, "inserted" and "installing" included: until the streaming
  // interface is usable, the others hear that the unit is not registered. The value 1 tells this
  // message from the 0 in onIfcStatus.
  if (static_cast<int64_t>(interface) == streamIfc && event != kUsable) {
    QNTudpcommMsg& unregistered = newMsg();
    unregistered.putU32(ipd_core_unregistered).putU32(1);
    forwardToOthers(&from, unregistered, true);
  }
  // A usable streaming interface is one of the start-up conditions that the call manager is told
  // about; the same event on another interface is not.
  if (static_cast<int64_t>(interface) == streamIfc && event == kUsable && theCallManager != nullptr)
    theCallManager->notifyStartup(CallManager::kStreamingUp);
}

void MyServer::onNewName(MyClient& from, QNTudpcommMsg& msg) {
  const QNTastr name = readText(msg);
  QNTastrs line;
  line << "TAVIX assigns new name: " << name.text();
  logLine(line);
  // Gets the message with the read position behind the name, so the name has to be read exactly
  // once before this.
  varstore_.applyNewName(name, msg);
  forwardToOthers(&from, msg, true);
  QNTastrs notice;
  notice << "Device name already taken!\nTAVIX server assigned a new name:\n" << name.text();
  sendNotice(notice, false, 0);
}

// The configurator's report of the four interfaces. While the streaming interface has
// no configured address or no link, the other processes also hear that the unit is not
// registered.
void MyServer::onIfcStatus(MyClient& from, QNTudpcommMsg& msg) {
  IfcStatus records[IfcStatus::kInterfaces];
  bool complete = true;
  // The read stands to the left of &&, so all four records are read even after one has failed. The
  // other way round, the first failure would skip the rest.
  for (IfcStatus& record : records) complete = IfcStatus::read(record, msg) && complete;
  forwardToOthers(&from, msg, true);
  // Falls back to -1, which selects no record, so without a setting the unit is reported as not
  // registered. An incomplete message ends the same way.
  const int64_t streamIfc = varstore_.number(QNNsysvar::STREAMIFC, -1);
  if (complete && streamIfc >= 0 && streamIfc < IfcStatus::kInterfaces) {
    const IfcStatus& stream = records[streamIfc];
    // Passed on before the link is checked, so the call manager gets the address even if the
    // interface is down. It derives the extra wait before a redial after a busy from it.
    if (theCallManager != nullptr) theCallManager->setOwnAddress(stream.address);
    if (stream.configured != 0 && stream.present != 0) return;
  }
  QNTudpcommMsg& down = newMsg();
  down.putU32(ipd_core_unregistered).putU32(0);  // 0: the interface went down
  forwardToOthers(&from, down, true);
}
