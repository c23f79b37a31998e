/*
 * Turns a received report into text for the shell. print reads the code word and passes the
 * message on to the matching reader, with the read position just behind the code. Each field read
 * moves that position forward, so the reads have to follow the order of the fields in the message.
 * The readers collect their fields before they write, except for the client list, which prints
 * entry by entry.
 */
#include "app/shell/console/ShellReports.h"

#include <cstring>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "app/common/MessageCodes.h"

namespace {
// A text of the far end with its control characters as '?'.
QNTstr printable(const QNTstr& text) {
  QNTstr shown;
  for (int i = 0; i < text.length(); ++i) {
    const int c = text.charAt(i);
    // The delete code 0x7F lies apart from the control codes below 0x20 and needs its own test.
    shown += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  return shown;
}

// The next NUL-terminated text, made printable; false when no NUL follows.
bool takeText(QNTudpcommMsg& msg, QNTstr& text) {
  const uint8_t* at = msg.payload() + msg.readPos();
  // The search stays within the received bytes, so getStr cannot run past them. The length is
  // tested first because memchr takes an unsigned size, which would turn a negative count into a
  // huge one.
  if (msg.remaining() <= 0 || memchr(at, 0, msg.remaining()) == nullptr) return false;
  QNTstr raw;
  (void)msg.getStr(raw);  // a NUL is there
  text = printable(raw);
  return true;
}

// The host-order value, most significant byte first.
void printQuad(QNTprint& out, uint32_t a) {
  // 0x01020304 prints as 1, 2, 3 and 4 with dots between. The top byte needs no mask, since
  // nothing lies above it in 32 bits.
  out << (a >> 24) << '.' << ((a >> 16) & 0xFF) << '.' << ((a >> 8) & 0xFF) << '.' << (a & 0xFF);
}

void userAlert(QNTprint& out, QNTudpcommMsg& msg) {
  QNTstr name;
  QNTstr group;
  if (!takeText(msg, name) || !takeText(msg, group) || msg.remaining() < 4) return;
  // Taken before getU32 moves the read position. The dotted form comes from these raw bytes, the
  // number after '=' from the converted value.
  const uint8_t* bytes = msg.payload() + msg.readPos();
  uint32_t address = 0;
  uint16_t port = 0;
  (void)msg.getU32(address);  // four bytes are there
  // Nothing has been written yet, so a missing port drops the whole alert.
  if (!msg.getU16(port)) return;
  out << "User Alert: " << name << '@' << group << " at ip: " << bytes[0] << '.' << bytes[1] << '.'
      << bytes[2] << '.' << bytes[3] << "=" << address << ":" << port << " ; type at to accept"
      << QNmNl;
}

void clientList(QNTprint& out, QNTudpcommMsg& msg) {
  out << "Clients online:" << QNmNl;
  // An entry has at least three bytes: two empty texts with their NULs and the status. The heading
  // is already out, so an empty list shows it alone.
  while (msg.remaining() >= 3) {
    QNTstr name;
    QNTstr group;
    uint8_t status = 0;
    if (!takeText(msg, name) || !takeText(msg, group) || !msg.getU8(status)) return;
    // Without the cast the byte could print as a character instead of a number.
    out.setWidth(4) << static_cast<unsigned int>(status);
    out << ' ' << name << '@' << group << QNmNl;
  }
}

void deviceData(QNTprint& out, QNTudpcommMsg& msg) {
  QNTstr name;
  QNTstr group;
  uint32_t address = 0;
  // This word must be present for the line to be printed, although its value is not shown.
  uint32_t unused = 0;
  if (!takeText(msg, name) || !takeText(msg, group) || !msg.getU32(address) ||
      !msg.getU32(unused)) {
    return;
  }
  out.setWidth(4) << name;
  out << '@' << group << ", ip=";
  printQuad(out, address);
  out << QNmNl;
}

void regInfo(QNTprint& out, QNTudpcommMsg& msg) {
  QNTstr s1;
  QNTstr s2;
  QNTstr s3;
  uint32_t address1 = 0;
  uint16_t port1 = 0;
  uint32_t address2 = 0;
  uint16_t port2 = 0;
  uint32_t number = 0;
  // The chain stops at the first missing field, ahead of any output, so no partial line appears.
  if (!takeText(msg, s1) || !takeText(msg, s2) || !takeText(msg, s3) || !msg.getU32(address1) ||
      !msg.getU16(port1) || !msg.getU32(address2) || !msg.getU16(port2) || !msg.getU32(number)) {
    return;
  }
  out << s1 << ", " << s2 << ", " << s3 << ", ";
  printQuad(out, address1);
  out << ", " << port1 << ", ";
  printQuad(out, address2);
  out << ", " << port2 << ", " << number << QNmNl;
}
}  // namespace

namespace ShellReports {
bool print(QNTprint& out, QNTudpcommMsg& msg) {
  uint32_t code = 0;
  if (!msg.getU32(code)) return false;
  switch (code) {
    case ipd_tel_userAlert: userAlert(out, msg); return true;
    case ipd_tel_clientList: clientList(out, msg); return true;
    case ipd_tel_data: deviceData(out, msg); return true;
    case ipd_shell_regInfo: regInfo(out, msg); return true;
    default: return false;
  }
}

bool print(QNTprint& out, const uint8_t* payload, int n) {
  // The size passed here is at least 1 even for an empty payload, whose length is then set to 0.
  // print finds no code in it and returns false.
  QNTudpcommMsg msg(0, n > 0 ? n : 1);
  msg.setPayload(payload, n > 0 ? n : 0);
  return print(out, msg);
}
}  // namespace ShellReports
