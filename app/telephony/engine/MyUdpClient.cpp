/*
 * Receives core messages for the telephony process and turns them into handler events. A table
 * gives for each known code the event number, the way its data is read and its log line, and
 * handleMessage() works through that row. Variable updates, RVCP datagrams and log file requests
 * are dealt with on the spot and leave before the common event step. streamIfc, set by a variable
 * update, later decides which interface events pass and whether a connect is followed by the
 * transport event.
 */
#include "app/telephony/engine/MyUdpClient.h"

#include <cstring>
#include <vector>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/sysvar/lean/QNTsvarLeanStr.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"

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
  // u32 ip, u16 port and u16 local port, then the datagram itself; it goes to the message
  // operations, not to Event().
  rvcp,        // message 70
  writeLog,    // message 100
};

// How a row's log line is made, and whether it comes before or after the event.
enum class Line { none, fixed, connectTo, registering, codecNames, buddyList, deleting };
enum class When { before, after };

// The event number is unused in rows whose data kind returns early, which is why those carry 0.
// When matters only if there is a log line, and text may be null only where line is none.
struct Row {
  uint32_t code;
  int event;
  Data data;
  Line line;
  When when;
  const char* text;
  bool transportSwitch;
};

// Event numbers may repeat, codes should not: a push failure and a disconnect both raise 58, but
// findRow() stops at the first row with a code. Texts ending in "(" get their closing bracket from
// logLine().
constexpr Row kTable[] = {
    {ipd_core_sysvarUpdate, 0, Data::sysvars, Line::none, When::after, nullptr, false},
    {ipd_codec_connectFailed, 69, Data::none, Line::none, When::after, nullptr, false},
    {ipd_codec_pushFailed, 58, Data::none, Line::fixed, When::before, "Push failed ! ", false},
    {ipd_tel_serverAvailable, 64, Data::u32, Line::none, When::after, nullptr, false},
    {ipd_codec_qualityData, 79, Data::nineU32, Line::none, When::after, nullptr, false},
    {ipd_net_ifcEvent, 91, Data::ifcEvent, Line::fixed, When::after, "Enabling state machine",
     false},
    {ipd_tel_startupData, 80, Data::u32, Line::fixed, When::after,
     "STARTUP MESSAGE for other side ", false},
    {ipd_net_ethStatus, 77, Data::rest, Line::fixed, When::before,
     "Received Ethernet status update: new register", false},
    {ipd_tel_rvcpPacket, 0, Data::rvcp, Line::none, When::after, nullptr, false},
    {ipd_tel_connDirect, 56, Data::rest, Line::none, When::after, nullptr, true},
    {ipd_tel_connName, 57, Data::rest, Line::connectTo, When::before, "Connect to ", true},
    {ipd_tel_disconnect, 58, Data::none, Line::fixed, When::after, "Disconnect", false},
    {ipd_tel_externalTimeout, 59, Data::none, Line::fixed, When::after, "External timeout", false},
    {ipd_tel_reset, 50, Data::none, Line::fixed, When::after, "Telephony: startup and reset",
     false},
    {ipd_tel_userAccept, 65, Data::skipIpPort, Line::fixed, When::after, "User accept", false},
    {ipd_tel_userReject, 66, Data::none, Line::fixed, When::after, "User reject", false},
    {ipd_tel_getClients, 60, Data::twoTexts79, Line::none, When::after, nullptr, false},
    {ipd_tel_register, 52, Data::rest, Line::registering, When::after, "Registering! (", false},
    {ipd_tel_setStatus, 53, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_createGroup, 61, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_groupPassword, 62, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_groupName, 63, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_roundTrip, 81, Data::none, Line::none, When::after, nullptr, false},
    {ipd_tel_ownAddress, 51, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_recvRtp, 67, Data::ipPort, Line::none, When::after, nullptr, false},
    {ipd_tel_deleteName, 78, Data::twoTexts88, Line::deleting, When::after,
     "Telephony: deleting name ", false},
    {ipd_tel_locationQuery, 68, Data::u32, Line::none, When::after, nullptr, false},
    {ipd_tel_pushToHost, 71, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_pushToIp, 72, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_autoanswerOn, 73, Data::none, Line::none, When::after, nullptr, false},
    {ipd_tel_autoanswerOff, 74, Data::none, Line::none, When::after, nullptr, false},
    {ipd_tel_groupListQuery, 70, Data::rest, Line::fixed, When::after, "Group list query received",
     false},
    {ipd_tel_codecNames, 76, Data::rest, Line::codecNames, When::after, "Codec names received (",
     false},
    {ipd_tel_browseDevices, 55, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_buddyList, 54, Data::rest, Line::buddyList, When::before,
     "Received a buddylist of length=", false},
    {ipd_tel_getRegistration, 82, Data::none, Line::none, When::after, nullptr, false},
    {ipd_tel_suspend, 83, Data::u32, Line::none, When::after, nullptr, false},
    {ipd_tel_writeLog, 0, Data::writeLog, Line::none, When::after, nullptr, false},
    {ipd_tel_panicDialTimer, 85, Data::u32, Line::none, When::after, nullptr, false},
    {ipd_rs232_binData, 87, Data::rest, Line::none, When::after, nullptr, false},
    {ipd_tel_serverList, 92, Data::rest, Line::none, When::after, nullptr, false},
};

const Row* findRow(uint32_t code) {
  for (const Row& row : kTable)
    if (row.code == code) return &row;
  return nullptr;
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  const size_t at = out.size();
  // Grow first, then take data(), because resize() may move the buffer. The value goes in with the
  // host's byte order.
  out.resize(at + 4);
  std::memcpy(out.data() + at, &v, 4);
}

void putU16(std::vector<uint8_t>& out, uint16_t v) {
  const size_t at = out.size();
  out.resize(at + 2);
  std::memcpy(out.data() + at, &v, 2);
}

// name NUL group NUL within room bytes: the name keeps room for both NULs, the group
// takes what is left.
void putTwoTexts(std::vector<uint8_t>& out, const QNTstr& name, const QNTstr& group, int room) {
  // With a room of 128 a name of 100 bytes is kept whole and the group gets 128 - 2 - 100 = 26. A
  // name of 200 is cut to 126, which leaves the group empty. Both NULs are written in either case.
  const int nameLength = name.length() < room - 2 ? name.length() : room - 2;
  const int groupLength =
      group.length() < room - 2 - nameLength ? group.length() : room - 2 - nameLength;
  out.insert(out.end(), name.cstr(), name.cstr() + nameLength);
  out.push_back(0);
  out.insert(out.end(), group.cstr(), group.cstr() + groupLength);
  out.push_back(0);
}

// The bytes of data as a text: up to its first NUL, never past its end.
QNTstr asText(const std::vector<uint8_t>& data) {
  return QNTstr(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
}

}  // namespace

// The handler is kept by pointer and not deleted here, so it must outlive this client.
MyUdpClient::MyUdpClient(MyTelephony& handler, IPClogger& log)
    : HubClient(QNNclientType::kTelephony), handler_(&handler), log_(log) {}

MyUdpClient::~MyUdpClient() = default;

int MyUdpClient::onReadable() {
  // Takes at most one message per call; a null from receive() means there is nothing to handle.
  if (QNTudpcommMsg* msg = receive()) handleMessage(*msg);
  return 0;
}

void MyUdpClient::transportSwitch() {
  if (streamIfc != 3) return;
  // Not the same quantity as the 3 compared above: that one is the stream interface, this one is
  // the event's four-byte payload.
  const uint32_t ftcp = 3;
  handler_->Event(88, &ftcp, 4);
  log_ << QNmLock << "Setting transport to ftcp" << QNmEnd;
}

void MyUdpClient::sysvarUpdate(QNTudpcommMsg& msg) {
  while (msg.remaining() > 0) {
    leanstr::QNTsvarItem item;
    const int id = item.read(msg);
    // An item whose bytes run past the message is as bad as an unknown type.
    if (id < 0 || (item.type == static_cast<int32_t>('b') && !item.blockComplete())) {
      log_ << QNmLock << "Bad variable update message!" << QNmEnd;
      // Stops at the bad item, since the start of the next one is no longer known. Items handled
      // before it stay in effect.
      return;
    }
    // The type is compared with the variable table before the value is used, so an item sent with
    // another type is skipped and the loop goes on.
    if (id == QNNsysvar::STREAMIFC && item.type == sysvarType(id)) {
      log_ << QNmLock << "StreamIFC=" << item.lValue << QNmEnd;
      // Used from the next message on, by the interface filter in handleMessage() and by
      // transportSwitch().
      streamIfc = item.lValue;
    } else if (id == QNNsysvar::TAVIXLISTEN && item.type == sysvarType(id)) {
      log_ << QNmLock << "ListenPort=" << item.lValue << QNmEnd;
      std::vector<uint8_t> data;
      putU32(data, 0);
      // Event 51 gets six bytes here, a zero u32 and the port. The mask keeps the low 16 bits, so
      // 70000 would become 4464.
      putU16(data, static_cast<uint16_t>(item.lValue & 0xFFFF));
      handler_->Event(51, data.data(), static_cast<int>(data.size()));
    } else if (id == QNNsysvar::AUTOANSWER && item.type == sysvarType(id)) {
      log_ << QNmLock << "Autoanswer=" << item.uValue << QNmEnd;
      // Raises the same events as the autoanswer on and off messages; any value other than 0
      // counts as on.
      handler_->Event(item.uValue != 0 ? 73 : 74, nullptr, 0);
    }
  }
}

void MyUdpClient::handleMessage(QNTudpcommMsg& msg) {
  uint32_t code = 0;
  // A message too short for a code, or with one outside the range, is dropped without a log line,
  // and so is a code that has no row.
  if (!msg.getU32(code) || code < kFirstCode || code > kLastCode) return;
  const Row* row = findRow(code);
  if (row == nullptr) return;

  std::vector<uint8_t> data;
  // Copies whatever has not been read yet, so fields in front must be taken first. With nothing
  // left, data stays empty.
  const auto takeRest = [&] {
    const int n = msg.remaining();
    const uint8_t* p = n > 0 ? msg.getBlockPtr(n) : nullptr;
    if (p != nullptr) data.assign(p, p + n);
  };
  uint32_t word = 0;
  uint16_t half = 0;
  switch (row->data) {
    case Data::none: break;
    case Data::rest: takeRest(); break;
    case Data::u32:
      // The result is not checked: the event gets four bytes even if the message was short.
      msg.getU32(word);
      putU32(data, word);
      break;
    case Data::nineU32:
      for (int i = 0; i < 9; ++i) {
        // Cleared on every pass so that a failed read does not repeat the previous number. The
        // payload is 36 bytes in any case.
        word = 0;
        msg.getU32(word);
        putU32(data, word);
      }
      break;
    case Data::ipPort:
      msg.getU32(word);
      msg.getU16(half);
      putU32(data, word);
      putU16(data, half);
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
      // Rebuilt from the two strings instead of copied, so the data ends in a NUL even if the
      // message did not. The deleting log line depends on that.
      putTwoTexts(data, name, group,
                  row->data == Data::twoTexts79 ? kGetClientsRoom : kDeleteNameRoom);
      break;
    }
    // Raises its own events, one for each variable that needs it, so the common step below must
    // not run.
    case Data::sysvars: sysvarUpdate(msg); return;
    case Data::ifcEvent: {
      uint32_t event = 0, ifc = 0;
      msg.getU32(event);
      msg.getU32(ifc);
      // Only event 2 on the current stream interface goes on. Nothing is put in data, so the
      // handler sees event 91 with null and length 0.
      if (static_cast<int32_t>(ifc) != streamIfc || event != 2) return;
      break;
    }
    case Data::rvcp: {
      uint32_t ip = 0;
      uint16_t port = 0, localPort = 0;
      msg.getU32(ip);
      msg.getU16(port);
      msg.getU16(localPort);
      // Set before the handler runs, so code reached from onPeerMessage() finds the port this
      // datagram came in on. sendDatagramFrom() overwrites it.
      lastLocalPort = localPort;
      takeRest();
      const uint8_t* datagram = data.empty() ? nullptr : data.data();
      const int length = static_cast<int>(data.size());
      // Peers are asked first; the directory side gets the datagram only on kNotHandled. Any other
      // result ends the matter.
      if (handler_->onPeerMessage(datagram, length, ip, port, localPort) ==
          CIpTelephonyStateHdlr::kNotHandled)
        handler_->onServerMessage(datagram, length, ip, port);
      return;
    }
    case Data::writeLog: {
      QNTstr name;
      msg.getStr(name);
      // A 0 means the request was made, not that the file exists, hence the wording "Trying".
      const bool sent = handler_->logLink().requestWriteFile(name.cstr()) == 0;
      log_ << QNmLock << (sent ? "Trying to save log file " : "Failed to save log file ") << name
           << QNmEnd;
      return;
    }
  }

  const auto logLine = [&] {
    switch (row->line) {
      case Line::none: return;
      case Line::fixed: log_ << QNmLock << row->text << QNmEnd; return;
      case Line::connectTo: log_ << QNmLock << row->text << asText(data) << QNmEnd; return;
      case Line::registering:
        log_ << QNmLock << row->text << asText(data) << ", " << static_cast<int32_t>(data.size())
             << ")" << QNmEnd;
        return;
      case Line::codecNames:
        log_ << QNmLock << row->text << static_cast<int32_t>(data.size()) << ", " << asText(data)
             << ")" << QNmEnd;
        return;
      case Line::buddyList:
        log_ << QNmLock << row->text << static_cast<int32_t>(data.size()) << QNmEnd;
        return;
      case Line::deleting: {
        const char* name = reinterpret_cast<const char*>(data.data());
        // Steps over the NUL that putTwoTexts() wrote after the name. For "ab" and "c" the bytes
        // are a b NUL c NUL, so the group starts at offset 3.
        const char* group = name + std::strlen(name) + 1;
        log_ << QNmLock << row->text << name << "@" << group << QNmEnd;
        return;
      }
    }
  };
  // A before row puts its line ahead of whatever the handler logs while it deals with the event.
  if (row->when == When::before) logLine();
  // An empty vector may still return a non-null data(), so null is passed explicitly to match a
  // length of 0.
  handler_->Event(row->event, data.empty() ? nullptr : data.data(), static_cast<int>(data.size()));
  if (row->when == When::after) logLine();
  // Comes after the connect event, so the handler knows of the connect before it gets the
  // transport.
  if (row->transportSwitch) transportSwitch();
}
