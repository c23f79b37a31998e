/*
 * Decodes core messages and drives the call engine with them. onReadable takes one message from
 * the link, and handleMessage finds the table row for its code; the row says how the payload is
 * read, which handler event results and when a log line is written. Variable updates, datagrams
 * and log-file requests have no event in the table and are finished in their own cases. A variable
 * update also sets the stream interface, which later decides whether an interface event counts and
 * whether a connect request is followed by a transport switch.
 */
#include "app/telephony/frame/MyUdpClient.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "QNFTlib/files/QNFdumpTarget.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/sysvar/lean/QNTsvarLeanStr.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "app/telephony/handler/EventData.h"
#include "app/telephony/handler/HandlerEvents.h"

namespace {

// What a row reads from the message and hands to the event.
enum class Data {
  none,        // nothing
  rest,        // every byte after the code
  u32,         // one u32 (4 bytes)
  nineU32,     // nine u32 in the order read (36 bytes)
  ipPort,      // u32 ip and u16 port (6 bytes)
  skipIpPort,  // u32 and u16 read, nothing handed on
  twoTexts79,  // name NUL group NUL, in a room of 128 bytes
  twoTexts88,  // the same in 1024 bytes
  sysvars,     // message 15
  ifcEvent,    // message 37
  rvcp,        // message 70
  writeLog,    // message 100
};

// How a row's log line is made, and whether it comes before or after the event.
enum class Line { none, fixed, connectTo, registering, codecNames, buddyList, deleting };
enum class When { before, after };

namespace E = HdlrEvent;
// The rows whose message is not a handler event.
constexpr int kNoEvent = 0;

// A row describes the whole treatment of one message code; handleMessage holds no code numbers
// beyond the range check. The field when has no effect in a row whose line is none.
struct Row {
  uint32_t code;
  int event;
  Data data;
  Line line;
  When when;
  const char* text;
  bool transportSwitch;
};

// A code must lie between kFirstCode and kLastCode, as others are dropped before this table is
// searched. Two codes may share an event: a failed push and a disconnect both give kDisconnect.
constexpr Row kTable[] = {
    {ipd_core_sysvarUpdate, kNoEvent, Data::sysvars, Line::none, When::after, nullptr, false},
    {ipd_codec_connectFailed, E::kConnectFailed, Data::none, Line::none, When::after, nullptr,
     false},
    {ipd_codec_pushFailed, E::kDisconnect, Data::none, Line::fixed, When::before, "Push failed ! ",
     false},
    {ipd_tel_serverAvailable, E::kServerAvailable, Data::u32, Line::none, When::after, nullptr,
     false},
    {ipd_codec_qualityData, E::kOurDecoderInfo, Data::nineU32, Line::none, When::after, nullptr,
     false},
    {ipd_net_ifcEvent, E::kEnable, Data::ifcEvent, Line::fixed, When::after,
     "Enabling state machine", false},
    {ipd_tel_startupData, E::kStartInfo, Data::u32, Line::fixed, When::after,
     "STARTUP MESSAGE for other side ", false},
    {ipd_net_ethStatus, E::kNetworkChanged, Data::rest, Line::fixed, When::before,
     "Received Ethernet status update: new register", false},
    {ipd_tel_rvcpPacket, kNoEvent, Data::rvcp, Line::none, When::after, nullptr, false},
    {ipd_tel_connDirect, E::kConnectDirect, Data::rest, Line::none, When::after, nullptr, true},
    {ipd_tel_connName, E::kConnectByName, Data::rest, Line::connectTo, When::before, "Connect to ",
     true},
    {ipd_tel_disconnect, E::kDisconnect, Data::none, Line::fixed, When::after, "Disconnect", false},
    {ipd_tel_externalTimeout, E::kExternalTimeout, Data::none, Line::fixed, When::after,
     "External timeout", false},
    {ipd_tel_reset, E::kReset, Data::none, Line::fixed, When::after, "Telephony: startup and reset",
     false},
    {ipd_tel_userAccept, E::kUserAccept, Data::skipIpPort, Line::fixed, When::after, "User accept",
     false},
    {ipd_tel_userReject, E::kUserReject, Data::none, Line::fixed, When::after, "User reject",
     false},
    {ipd_tel_getClients, E::kGetClients, Data::twoTexts79, Line::none, When::after, nullptr, false},
    {ipd_tel_register, E::kRegister, Data::rest, Line::registering, When::after, "Registering! (",
     false},
    {ipd_tel_setStatus, E::kSetStatus, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_createGroup, E::kCreateGroup, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_groupPassword, E::kGroupPassword, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_groupName, E::kRenameGroup, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_roundTrip, E::kRoundTrip, Data::none, Line::none, When::after, nullptr, false},
    {ipd_tel_ownAddress, E::kOwnAddress, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_recvRtp, E::kFirstMedia, Data::ipPort, Line::none, When::after, nullptr, false},
    {ipd_tel_deleteName, E::kDeleteName, Data::twoTexts88, Line::deleting, When::after,
     "Telephony: deleting name ", false},
    {ipd_tel_locationQuery, E::kLocationQuery, Data::u32, Line::none, When::after, nullptr, false},
    {ipd_tel_pushToHost, E::kPushByName, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_pushToIp, E::kPushByAddress, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_autoanswerOn, E::kAllowPush, Data::none, Line::none, When::after, nullptr, false},
    {ipd_tel_autoanswerOff, E::kDenyPush, Data::none, Line::none, When::after, nullptr, false},
    {ipd_tel_groupListQuery, E::kGroupListQuery, Data::rest, Line::fixed, When::after,
     "Group list query received", false},
    {ipd_tel_codecNames, E::kCodecNames, Data::rest, Line::codecNames, When::after,
     "Codec names received (", false},
    {ipd_tel_browseDevices, E::kBrowseDevices, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_buddyList, E::kBuddyList, Data::rest, Line::buddyList, When::before,
     "Received a buddylist of length=", false},
    {ipd_tel_getRegistration, E::kGetRegistration, Data::none, Line::none, When::after, nullptr,
     false},
    {ipd_tel_suspend, E::kSuspendResume, Data::u32, Line::none, When::after, nullptr, false},
    {ipd_tel_writeLog, kNoEvent, Data::writeLog, Line::none, When::after, nullptr, false},
    {ipd_tel_panicDialTimer, E::kPanicDial, Data::u32, Line::none, When::after, nullptr, false},
    {ipd_rs232_binData, E::kRs232Binary, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_serverList, E::kServerList, Data::rest, Line::none, When::after, nullptr, false},
};

// Null means a code within the range but without a row, and the caller then drops the message
// without a log line.
const Row* findRow(uint32_t code) {
  for (const Row& row : kTable)
    if (row.code == code) return &row;
  return nullptr;
}

// name NUL group NUL within room bytes: the name keeps room for both NULs, the group
// takes what is left.
void putTwoTexts(EventData& out, const QNTstr& name, const QNTstr& group, int room) {
  // Two bytes of the room are set aside for the NULs. In a room of 128, a name of 100 characters
  // leaves 26 for the group, and a name of 200 is cut to 126 and leaves none. The room must be at
  // least 2.
  const int nameLength = name.length() < room - 2 ? name.length() : room - 2;
  const int groupLength =
      group.length() < room - 2 - nameLength ? group.length() : room - 2 - nameLength;
  const char nul = 0;
  out.append(name.cstr(), static_cast<size_t>(nameLength));
  out.append(&nul, 1);
  out.append(group.cstr(), static_cast<size_t>(groupLength));
  out.append(&nul, 1);
}

// The bytes of data as a text: up to its first NUL, never past its end.
QNTstr asText(const EventData& data) {
  return QNTstr(reinterpret_cast<const char*>(data.bytes()), static_cast<int>(data.length()));
}

// Whether the call-control log may be saved under name at a sender's request: the
// shutdown dumps beside the settings are the hub's own; any other admitted client may
// have the log written only to a new file in /tmp (the log archive's dump).
bool mayWriteLog(const QNTstr& name, bool fromHub) {
  const std::string_view text(name.cstr(), static_cast<size_t>(name.length()));
  const std::string_view flash = QNNdumpTarget::kFlashFolder;
  // A prefix test: a name shorter than the folder's path compares unequal and so does not count as
  // lying beside the settings.
  const bool besideSettings = text.compare(0, flash.size(), flash) == 0;
  if (besideSettings && !fromHub) return false;
  // The hub's names must pass this too; an empty result means that the name is not an accepted
  // target.
  return !QNFresolveDumpTarget(text).empty();
}

}  // namespace

// Both arguments are kept by address, not copied, so they must outlive this object.
MyUdpClient::MyUdpClient(MyTelephony& handler, IPClogger& log)
    : HubClient(QNNclientType::kTelephony), handler_(&handler), log_(log) {}

MyUdpClient::~MyUdpClient() = default;

// Takes at most one message per call and returns 0 whether or not receive() had one.
int MyUdpClient::onReadable() {
  if (QNTudpcommMsg* msg = receive()) handleMessage(*msg);
  return 0;
}

void MyUdpClient::transportSwitch() {
  if (streamIfc != 3) return;
  EventData in;
  in.appendValue(uint32_t{3});  // ftcp
  handler_->handleEvent(E::kTransport, in);
  log_ << QNmLock << "Setting transport to ftcp" << QNmEnd;
}

// Applies the items one by one as they are read. The first bad item ends the update, but those
// ahead of it stay in effect.
void MyUdpClient::sysvarUpdate(QNTudpcommMsg& msg) {
  while (msg.remaining() > 0) {
    leanstr::QNTsvarItem item;
    const int id = item.read(msg);
    // An item whose bytes run past the message is as bad as an unknown type.
    if (id < 0 || (item.type == static_cast<int32_t>('b') && !item.blockComplete())) {
      log_ << QNmLock << "Bad variable update message!" << QNmEnd;
      return;
    }
    // The item's type must match the variable's table type before its value is used. A known
    // variable with another type is passed over without a log line.
    if (id == QNNsysvar::STREAMIFC && item.type == sysvarType(id)) {
      log_ << QNmLock << "StreamIFC=" << item.lValue << QNmEnd;
      streamIfc = item.lValue;
    } else if (id == QNNsysvar::TAVIXLISTEN && item.type == sysvarType(id)) {
      log_ << QNmLock << "ListenPort=" << item.lValue << QNmEnd;
      EventData in;
      // The own-address event expects an address and a port; this variable supplies only the port,
      // so the address goes as 0.
      in.appendValue(uint32_t{0});
      in.appendValue(static_cast<uint16_t>(item.lValue & 0xFFFF));
      handler_->handleEvent(E::kOwnAddress, in);
    } else if (id == QNNsysvar::AUTOANSWER && item.type == sysvarType(id)) {
      log_ << QNmLock << "Autoanswer=" << item.uValue << QNmEnd;
      EventData none;
      handler_->handleEvent(item.uValue != 0 ? E::kAllowPush : E::kDenyPush, none);
    }
  }
}

// A message without a readable code, outside the range or without a row is dropped silently.
// Otherwise the row's data case either prepares the data for one event or finishes the message
// itself and returns.
void MyUdpClient::handleMessage(QNTudpcommMsg& msg) {
  uint32_t code = 0;
  if (!msg.getU32(code) || code < kFirstCode || code > kLastCode) return;
  const Row* row = findRow(code);
  if (row == nullptr) return;

  // The row's data, read once: the bytes after the code as they stand, or the typed
  // fields the row names in the reader's own bytes.
  std::optional<EventData> rest;
  EventData typed;
  const auto takeRest = [&]() -> EventData& {
    const int n = msg.remaining();
    // When nothing follows the code, the data is made from a null pointer and length 0.
    const uint8_t* p = n > 0 ? msg.getBlockPtr(n) : nullptr;
    return rest.emplace(p, p != nullptr ? n : 0);
  };
  // Both start at 0, so a read that fails and leaves them untouched still hands on a defined
  // value.
  uint32_t word = 0;
  uint16_t half = 0;
  switch (row->data) {
    case Data::none: break;
    case Data::rest: takeRest(); break;
    case Data::u32:
      msg.getU32(word);
      typed.appendValue(word);
      break;
    case Data::nineU32:
      for (int i = 0; i < 9; ++i) {
        // Cleared for each field; otherwise a message that ends early could repeat the last value
        // read in the fields that are missing.
        word = 0;
        msg.getU32(word);
        typed.appendValue(word);
      }
      break;
    case Data::ipPort:
      msg.getU32(word);
      msg.getU16(half);
      typed.appendValue(word);
      typed.appendValue(half);
      break;
    case Data::skipIpPort:
      msg.getU32(word);
      msg.getU16(half);
      break;
    case Data::twoTexts79:
    case Data::twoTexts88: {
      QNTstr name, group;
      msg.getStr(name);
      msg.getStr(group);
      // Packs both texts into one buffer with a NUL behind each, whatever their lengths; the
      // deleting log line below relies on that layout.
      putTwoTexts(typed, name, group,
                  row->data == Data::twoTexts79 ? kGetClientsRoom : kDeleteNameRoom);
      break;
    }
    case Data::sysvars: sysvarUpdate(msg); return;
    case Data::ifcEvent: {
      uint32_t event = 0, ifc = 0;
      msg.getU32(event);
      msg.getU32(ifc);
      // Only event 2 on the configured stream interface goes on. With streamIfc 1, event 2 on
      // interface 1 enables the state machine, while event 2 on interface 0 or event 1 on
      // interface 1 is dropped.
      if (static_cast<int32_t>(ifc) != streamIfc || event != 2) return;
      break;
    }
    case Data::rvcp: {
      uint32_t ip = 0;
      uint16_t port = 0, localPort = 0;
      msg.getU32(ip);
      msg.getU16(port);
      msg.getU16(localPort);
      // Noted before the handler runs, because a start-connection notification raised during the
      // call puts this port into its message.
      lastLocalPort = localPort;
      const EventData& datagram = takeRest();
      const uint8_t* bytes = datagram.present() ? datagram.bytes() : nullptr;
      const int length = static_cast<int>(datagram.length());
      // The peer path is asked first, and the server path sees the datagram only if the answer is
      // kNotHandled. The result of the server path is not used.
      if (handler_->onPeerMessage(bytes, length, ip, port, localPort) ==
          CIpTelephonyStateHdlr::kNotHandled)
        handler_->onServerMessage(bytes, length, ip, port);
      return;
    }
    case Data::writeLog: {
      QNTstr name;
      msg.getStr(name);
      // The name is checked first, and a refused name sends no request at all. A refusal and a
      // failed request give the same log line.
      const bool sent = mayWriteLog(name, headerOf(msg).source == QNNclientType::kCore) &&
                        handler_->logLink().requestWriteFile(name.cstr()) == 0;
      log_ << QNmLock << (sent ? "Trying to save log file " : "Failed to save log file ") << name
           << QNmEnd;
      return;
    }
  }
  // rest is filled only for rows with Data::rest at this point, since the rvcp case has returned.
  // Other rows use typed, which stays empty for none, skipIpPort and ifcEvent.
  EventData& data = rest ? *rest : typed;

  // A lambda, so that one piece of code can write the line on either side of the event.
  const auto logLine = [&] {
    switch (row->line) {
      case Line::none: return;
      case Line::fixed: log_ << QNmLock << row->text << QNmEnd; return;
      case Line::connectTo: log_ << QNmLock << row->text << asText(data) << QNmEnd; return;
      case Line::registering:
        // The text stops at its first NUL while the length counts all bytes, so the number can be
        // larger than the text shown.
        log_ << QNmLock << row->text << asText(data) << ", " << static_cast<int32_t>(data.length())
             << ")" << QNmEnd;
        return;
      case Line::codecNames:
        log_ << QNmLock << row->text << static_cast<int32_t>(data.length()) << ", " << asText(data)
             << ")" << QNmEnd;
        return;
      case Line::buddyList:
        log_ << QNmLock << row->text << static_cast<int32_t>(data.length()) << QNmEnd;
        return;
      case Line::deleting: {
        const char* name = reinterpret_cast<const char*>(data.bytes());
        // Steps over the name's NUL to the group: with "ann" and "lab" the group starts at offset
        // 4. This needs the two NULs written by putTwoTexts, so the line fits only rows that read
        // two texts.
        const char* group = name + std::strlen(name) + 1;
        log_ << QNmLock << row->text << name << "@" << group << QNmEnd;
        return;
      }
    }
  };
  // Written before, the line stands ahead of whatever the handler logs for the event; written
  // after, it stands behind.
  if (row->when == When::before) logLine();
  handler_->handleEvent(row->event, data);
  if (row->when == When::after) logLine();
  // The connect event has been handled by now, so the transport event always comes second.
  if (row->transportSwitch) transportSwitch();
}

// An event reached from two codes is listed twice, as kDisconnect is.
std::vector<int> MyUdpClient::tableEvents() {
  std::vector<int> events;
  for (const Row& row : kTable)
    if (row.event != kNoEvent) events.push_back(row.event);
  return events;
}
