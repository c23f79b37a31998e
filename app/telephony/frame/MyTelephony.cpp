/*
 * Turns what the call engine wants to tell other processes into core messages. A notification is
 * looked up by number in a constant table, whose row gives the message code, the destination, the
 * layout of the items and the log lines, and notifyHost builds the message from that row.
 * Datagrams bypass the table and go through sendToCodec, which puts code, address and port ahead
 * of the bytes. Both ways end in sendCoreMessage, which needs the link given to setCoreClient. The
 * last local port is shared with the receiving side and travels in start-connection messages.
 */
#include "app/telephony/frame/MyTelephony.h"

#include <cstdint>
#include <cstring>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "app/common/MessageCodes.h"
#include "app/telephony/base/IpText.h"

// Zero until the first update arrives; meanwhile a connect request causes no transport switch, and
// an interface event counts only if it names interface 0.
int32_t streamIfc = 0;
uint16_t lastLocalPort = 0;

MyTelephony::MyTelephony(IPClogger& log, TelephonyLoggerClient& logLink)
    : CIpTelephonyStateHdlr(logLink), log_(log) {}

MyTelephony::~MyTelephony() = default;

namespace {

// How a notification's items are laid out behind the message code.
enum class Items { kNone, kBlock, kIpPort, kBlockIpPort, kStart, kContact, kStatus };

// A new notification needs a row here; its message needs new code in notifyHost only if the items
// follow a layout that Items lacks.
struct Translation {
  int32_t number;
  uint32_t code;
  int destination;
  Items items;
  uint32_t blockLimit;  // 0: the whole block
  const char* before;   // null: no line before sending
  const char* failure;  // null: no line on failure
};

constexpr int kToCore = 0;
constexpr int kToCodec = 2;
constexpr int kToShell = 5;
constexpr int kToNetkeeper = 9;
constexpr int kToPortman = 10;

// Longer blocks are cut, not refused: a user alert of 200 bytes goes out as its first 128.
constexpr uint32_t kUserAlertLimit = 128;
constexpr uint32_t kRegInfoLimit = 1024;
constexpr uint32_t kContactTextField = 32;

// Notifications 34 and 42, and every number not here, send nothing.
constexpr Translation kTranslations[] = {
    {0, ipd_tel_registered, kToCore, Items::kBlock, 0, nullptr,
     "Error sending registered-message! "},
    {5, ipd_codec_startConnection, kToCodec, Items::kStart, 0, nullptr,
     "Error sending start connection! "},
    {6, ipd_codec_stopConnection, kToCodec, Items::kIpPort, 0, nullptr,
     "Error sending stop connection! "},
    {7, ipd_codec_prepareConnection, kToCodec, Items::kNone, 0, nullptr,
     "Error sending prepare connection! "},
    {8, ipd_tel_peerStatus, kToCore, Items::kBlock, 0, nullptr, "Error sending client list! "},
    {9, ipd_tel_clientList, kToCore, Items::kBlock, 0, "Sending client list! ",
     "Error sending client list! "},
    {10, ipd_tel_clientList, kToCore, Items::kBlock, 0, "Sending client list! ",
     "Error sending client list! "},
    {13, ipd_tel_natType, kToCore, Items::kBlock, 0, nullptr, "Error sending nat type! "},
    {14, ipd_tel_userAlert, kToCore, Items::kBlock, kUserAlertLimit, nullptr,
     "Error sending user-alert-message! "},
    {15, ipd_tel_newName, kToCore, Items::kBlock, 0, "Sending name! ", "Error sending name! "},
    {17, ipd_tel_peerRejected, kToCore, Items::kBlockIpPort, 0, nullptr, "Error server error! "},
    {18, ipd_tel_serverError, kToCore, Items::kBlockIpPort, 0, nullptr, "Error server error! "},
    {19, ipd_tel_data, kToCore, Items::kContact, 0, nullptr, "Error sending user-alert-message! "},
    {21, ipd_tel_qualityData, kToCore, Items::kBlock, 0, nullptr, "Error sending quality data! "},
    {22, ipd_tel_startupData, kToCore, Items::kBlock, 0, "Sending startup data! ",
     "Error sending startup data! "},
    {23, ipd_tel_ipLocation, kToCore, Items::kBlock, 0, nullptr,
     "Error sending ip-location data! "},
    {24, ipd_tel_groupCreated, kToCore, Items::kBlock, 0, nullptr,
     "Error sending group creation confirmation! "},
    {25, ipd_tel_groupPasswordChanged, kToCore, Items::kNone, 0, nullptr,
     "Error sending group pwd change confirmation! "},
    {26, ipd_tel_groupRenamed, kToCore, Items::kNone, 0, nullptr,
     "Error sending group renaming confirmation! "},
    {27, ipd_tel_groupList, kToCore, Items::kBlock, 0, nullptr, "Error sending group list! "},
    {28, ipd_codec_pushStart, kToCodec, Items::kIpPort, 0, nullptr,
     "Error sending push mode start! "},
    {30, ipd_tel_pushStop, kToCore, Items::kNone, 0, nullptr, "Error sending push mode stop! "},
    {31, ipd_codec_pushRemove, kToCodec, Items::kIpPort, 0, nullptr, "Error sending push remove! "},
    {32, ipd_codec_pushRecvEnable, kToCodec, Items::kNone, 0, nullptr,
     "Error sending push mode receive enable! "},
    {33, ipd_codec_pushRecvDisable, kToCodec, Items::kNone, 0, nullptr,
     "Error sending push mode receive disable! "},
    {35, ipd_shell_regInfo, kToShell, Items::kBlock, kRegInfoLimit, nullptr,
     "Error sending reginfo-message! "},
    {36, ipd_tel_connStatus, kToCore, Items::kStatus, 0, nullptr,
     "Error sending connection status! "},
    {37, ipd_rs232_data, kToPortman, Items::kBlock, 0, nullptr, "Error sending RS232 data!"},
    {38, ipd_rs232_binData, kToPortman, Items::kBlock, 0, nullptr,
     "Error sending RS232 binary data!"},
    {43, ipd_net_lostServer, kToNetkeeper, Items::kNone, 0, "Sending lost server! ",
     "Error sending lost server! "},
    {44, ipd_codec_peerCodec, kToCodec, Items::kBlock, 0, nullptr, nullptr},
};

// Numbers with a log line the table cannot express: 31 after sending, 44 with the block's text
// before sending.
constexpr int32_t kNotifyPushRemove = 31;
constexpr int32_t kNotifyPeerCodec = 44;

// Connection status s (0 to 16) → call state and, for the idle cases, the reason.
struct StatusRow {
  // Goes to the log only; the message carries callState and, if there is one, reason.
  const char* text;
  uint32_t callState;
  int32_t reason;  // -1: none
};
// The status number is the index, so the order of the rows matters: status 9 is the tenth row,
// "timeout peer", and gives call state 0 with reason 8.
constexpr StatusRow kStatusRows[] = {
    {"idle", 0, 0},
    {"info", 2, -1},
    {"try peer", 2, -1},
    {"try server", 2, -1},
    {"connect peer", 3, -1},
    {"connect server", 4, -1},
    {"disc wait", 5, -1},
    {"timeout disc (no bye)", 0, 9},
    {"timeout server", 0, 7},
    {"timeout peer", 0, 8},
    {"relay failed", 0, 7},
    {"relay cancelled", 0, 0},
    {"unknown peer", 0, 2},
    {"reject", 0, 5},
    {"reject busy", 0, 4},
    {"reject rejectIncompXmt", 0, 6},
    {"bye", 0, 0},
};

const Translation* findTranslation(int32_t number) {
  for (const Translation& t : kTranslations)
    if (t.number == number) return &t;
  return nullptr;
}

// Copied with memcpy because the block need not be aligned for a 32-bit read. A missing block or
// one under 4 bytes gives 0, which as a connection status means idle.
uint32_t firstU32(const HostNotification& n) {
  uint32_t value = 0;
  if (n.data != nullptr && n.length >= 4) std::memcpy(&value, n.data, sizeof value);
  return value;
}

// The text of a NUL-terminated run at data[*at..length), cut to room - 1 characters into a
// zero-filled field; *at moves behind its NUL (or to the end).
void takeText(const uint8_t* data, uint32_t length, uint32_t* at, char* field, uint32_t room) {
  std::memset(field, 0, room);
  uint32_t n = 0;
  // The text is read to its NUL even when the field is full, so that *at reaches the next text.
  // With room 32, a name of 40 characters keeps 31 and moves *at by 41.
  while (*at < length && data[*at] != 0) {
    if (n + 1 < room) field[n++] = static_cast<char>(data[*at]);
    ++*at;
  }
  if (*at < length) ++*at;  // the NUL
}

}  // namespace

// Without a link notifyHost gets -1 from here and logs the row's failure text, while sendToCodec
// has already returned.
int MyTelephony::sendCoreMessage(QNTudpcommMsg& msg, int destination) {
  return coreClient_ != nullptr ? coreClient_->sendMsg(msg, destination) : -1;
}

// Returns 0 in every case: an unknown number, a status out of range and a failed send look alike
// to the caller, and a failure shows at most in the log.
int MyTelephony::notifyHost(const HostNotification& n) {
  const Translation* t = findTranslation(n.number);
  if (t == nullptr) return 0;
  const auto* data = static_cast<const uint8_t*>(n.data);
  // A null block or a length of zero or less becomes length 0 here, so the cases below need to
  // test only the length before touching data.
  const uint32_t length = data != nullptr && n.length > 0 ? static_cast<uint32_t>(n.length) : 0;
  const uint16_t port = static_cast<uint16_t>(n.port);

  QNTudpcommMsg msg(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  msg.putU32(t->code);
  switch (t->items) {
    case Items::kNone: break;
    case Items::kBlock: {
      const uint32_t take = t->blockLimit != 0 && length > t->blockLimit ? t->blockLimit : length;
      if (take > 0) msg.putBlock(data, static_cast<int>(take));
      break;
    }
    case Items::kIpPort: msg.putU32(n.ip).putU16(port); break;
    case Items::kBlockIpPort:
      if (length > 0) msg.putBlock(data, static_cast<int>(length));
      msg.putU32(n.ip).putU16(port);
      break;
    case Items::kStart:
      log_ << QNmLock << "Start sending ip=" << ipText(n.ip)
           << ", port=" << static_cast<unsigned>(port) << QNmEnd;
      // The local port is the one noted last, not part of the notification, so the message depends
      // on which datagram was handled before it.
      msg.putU32(n.ip).putU16(port).putU16(lastLocalPort).putU32(firstU32(n));
      break;
    case Items::kContact: {
      char name[kContactTextField];
      char group[kContactTextField];
      uint32_t at = 0;
      // The block holds name, NUL, group, NUL and two 32-bit addresses. With "ann" and "lab" the
      // texts fill 8 bytes, so a is read at offset 8 and b at offset 12.
      takeText(data, length, &at, name, sizeof name);
      takeText(data, length, &at, group, sizeof group);
      uint32_t a = 0;
      uint32_t b = 0;
      // An address is read only if it lies wholly inside the block; otherwise it stays 0 and the
      // message still goes out.
      if (at + 4 <= length) std::memcpy(&a, data + at, 4);
      if (at + 8 <= length) std::memcpy(&b, data + at + 4, 4);
      log_ << QNmLock << "Sending data: " << ipText(a) << " " << ipText(b) << " " << name << QNmEnd;
      msg.putString(name).putString(group).putU32(a).putU32(b);
      break;
    }
    case Items::kStatus: {
      const uint32_t s = firstU32(n);
      // The table has 17 rows, so a status of 17 or more ends here and the message begun above is
      // dropped unsent.
      if (s >= sizeof kStatusRows / sizeof kStatusRows[0]) return 0;
      const StatusRow& row = kStatusRows[s];
      log_ << QNmLock << "Sending connection status: " << row.text << " (" << row.callState << ")"
           << QNmEnd;
      msg.putU32(row.callState);
      // The reason is an optional last item: status 13 sends 0 and 5, status 4 sends just 3.
      if (row.reason >= 0) msg.putU32(static_cast<uint32_t>(row.reason));
      break;
    }
  }
  if (n.number == kNotifyPeerCodec) {
    char text[256];
    // The block need not end in a NUL, so at most 255 bytes are copied and terminated for the log.
    // The message keeps the whole block.
    const uint32_t take = length < sizeof text - 1 ? length : sizeof text - 1;
    if (take > 0) std::memcpy(text, data, take);
    text[take] = 0;
    log_ << QNmLock << "Codec of other peer: " << text << QNmEnd;
  }
  if (t->before != nullptr) log_ << QNmLock << t->before << QNmEnd;
  const int sent = sendCoreMessage(msg, t->destination);
  if (sent < 0 && t->failure != nullptr) log_ << QNmLock << t->failure << QNmEnd;
  if (n.number == kNotifyPushRemove) log_ << QNmLock << "Remove push client" << QNmEnd;
  return 0;
}

int MyTelephony::notifyHost(uint32_t number, const void* data, uint32_t length, uint32_t ip,
                            uint32_t port) {
  HostNotification n;
  n.number = static_cast<int32_t>(number);
  n.data = data;
  // The notification's length is signed; a larger value is clamped, since as a negative number it
  // would pass for an empty block.
  n.length = length > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length);
  n.ip = ip;
  n.port = port;
  return notifyHost(n);
}

// The local port is left out altogether when the pointer is null, so the receiver must know from
// the code which layout it has. A failed send is not reported.
int MyTelephony::sendToCodec(uint32_t code, const uint8_t* data, int length, uint32_t ip,
                             uint16_t port, const uint16_t* localPort) {
  if (coreClient_ == nullptr) return 0;
  QNTudpcommMsg msg(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  msg.putU32(code).putU32(ip).putU16(port);
  if (localPort != nullptr) msg.putU16(*localPort);
  if (data != nullptr && length > 0) msg.putBlock(data, length);
  sendCoreMessage(msg, kCodecClientType);
  return 0;
}

int MyTelephony::sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) {
  return sendToCodec(ipd_codec_rvcpPacket, data, length, ip, port, nullptr);
}

int MyTelephony::sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                                  uint16_t localPort) {
  // Noted before sending, so it changes even when no link is set and nothing goes out.
  lastLocalPort = localPort;
  return sendToCodec(ipd_tel_rvcpPacket, data, length, ip, port, &localPort);
}
