/*
 * Turns names, addresses and URIs into a checked phonebook record, and that record back into a
 * URI, a key, a log line or a connect request. The typed setters all end in set(), while parseUri
 * fills the record itself. Both clear the record first, so a refused input leaves protocol 0,
 * which uri, keyName, samePeer and callRequest treat as no peer. Alias, password, panic input and
 * redial setting therefore have to be assigned after the name and protocol. callRequest checks the
 * address only when the call is made, so a stored name can still be refused there.
 */
#include "app/common/Buddy.h"

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "app/common/BuddyErrors.h"
#include "app/common/MessageCodes.h"
#include "app/common/PublicGroup.h"
#include "app/common/SharedNames.h"

namespace {
constexpr uint32_t kSipConnect = 1;
constexpr uint32_t kPushStart = 1;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Splits a trailing ":port" off host (the ':' at position 1 or later): 0 with the
// port (kDefaultPort without one) and host cut before the ':', or -1 / -2.
int splitPort(QNTastr& host, uint16_t& port) {
  port = Buddy::kDefaultPort;
  const int colon = host.findLast(":");
  // A ':' at position 0 has no host before it, so the text stays whole and the default port
  // applies.
  if (colon < 1) return 0;
  const char* digits = host.text() + colon + 1;
  if (*digits == '\0') return Buddy::kPortNotANumber;
  int64_t value = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (!isDigit(*p)) return Buddy::kPortNotANumber;
    // The value stops growing once it passes 65535, so a long digit string cannot overflow, yet
    // later characters are still checked. "99999999999" stops at 99999 and gives -2, while
    // "99999x" gives -1.
    if (value <= 65535) value = value * 10 + (*p - '0');
  }
  if (value < 1 || value > 65535) return Buddy::kPortOutOfRange;
  port = static_cast<uint16_t>(value);
  // The host is cut only after the port has passed, so on an error it still holds the full text.
  host.setLength(colon);
  return 0;
}

// Removes prefix (compared ignoring case) from text; true when it was there.
bool dropPrefix(QNTastr& text, const char* prefix) {
  const QNTastrc view(prefix);
  if (text.length() < view.length() || text.compareN(view, view.length(), false) != 0) return false;
  text = QNTastr::mid(text, view.length());
  return true;
}

}  // namespace

void Buddy::clear() {
  name.clear();
  group.clear();
  nickname.clear();
  groupPassword.clear();
  protocol = BuddyProtocol::kNone;
  panic = 0;
  id = -1;
  status = kStatusUnknown;
  redial = -1;
}

int Buddy::set(const QNTastrc& newName, const QNTastrc& newGroup, uint32_t newProtocol) {
  // The arguments may be this record's own texts: copy them before clearing.
  const QNTastr trimmedName = QNTastr::trimmed(newName, " \t");
  const QNTastr trimmedGroup = QNTastr::trimmed(newGroup, " \t");
  // Clearing before the checks means that a refused call also wipes the old record, including its
  // alias, password and panic input.
  clear();
  if (trimmedName.isEmpty()) return QNNbuddyError::kNameMissing;
  if (newProtocol == BuddyProtocol::kNone || newProtocol >= BuddyProtocol::kCount)
    return QNNbuddyError::kBadType;
  if (!trimmedGroup.isEmpty() && newProtocol != BuddyProtocol::kRVCP)
    return QNNbuddyError::kGroupNotNeeded;
  if (newProtocol == BuddyProtocol::kRVCP && trimmedGroup.isEmpty())
    return QNNbuddyError::kGroupMissing;
  name = trimmedName;
  group = trimmedGroup;
  protocol = newProtocol;
  return 0;
}

int Buddy::setSip(const QNTastrc& address) {
  QNTastr rest(address);
  dropPrefix(rest, "sip:");
  return set(rest, "", BuddyProtocol::kSIP);
}

int Buddy::setRtp(const QNTastrc& address) { return set(address, "", BuddyProtocol::kRTP); }

int Buddy::setRvcp(const QNTastrc& newName, const QNTastrc& newGroup) {
  // The group is tested here before set() trims it. A group of blanks only therefore selects RVCP,
  // is then trimmed to nothing and ends as -196 instead of becoming RVCPD.
  return set(newName, newGroup, newGroup.isEmpty() ? BuddyProtocol::kRVCPD : BuddyProtocol::kRVCP);
}

uint32_t Buddy::setProtocolText(const QNTastrc& text) {
  protocol = BuddyProtocol::parse(text);
  return protocol;
}

int Buddy::parseUri(const QNTastrc& text) {
  QNTastr rest(text);
  clear();
  QNTastr newName;
  QNTastr newGroup;
  uint32_t newProtocol = BuddyProtocol::kNone;
  if (dropPrefix(rest, "rvcp:")) {
    const int at = rest.find("@");
    // An '@' at position 0 does not separate anything: "rvcp:@studio" becomes an RVCPD buddy named
    // "@studio". With "rvcp:desk@studio" the position is 4, giving name "desk" and group "studio".
    if (at >= 1) {
      newName = QNTastr::left(rest, at);
      newGroup = QNTastr::mid(rest, at + 1);
      if (newGroup.isEmpty()) return QNNbuddyError::kGroupMissing;
      newProtocol = BuddyProtocol::kRVCP;
    } else {
      newName = rest;
      newProtocol = BuddyProtocol::kRVCPD;
    }
  } else if (dropPrefix(rest, "rvcpd:")) {
    if (rest.find("@") >= 1) return QNNbuddyError::kGroupNotNeeded;
    newName = rest;
    newProtocol = BuddyProtocol::kRVCPD;
  } else if (dropPrefix(rest, "sip:")) {
    newName = rest;
    newProtocol = BuddyProtocol::kSIP;
  } else if (dropPrefix(rest, "rtp:")) {
    newName = rest;
    newProtocol = BuddyProtocol::kRTP;
  } else {
    return QNNbuddyError::kBadType;
  }
  // The fields are stored only past this last check, so every error return leaves the record as
  // clear() made it.
  if (newName.isEmpty()) return QNNbuddyError::kNameNotFound;
  name = newName;
  group = newGroup;
  protocol = newProtocol;
  return 0;
}

QNTastr Buddy::uri() const {
  if (protocol == BuddyProtocol::kNone || protocol >= BuddyProtocol::kCount) return QNTastr();
  QNTastr text(BuddyProtocol::scheme(protocol));
  text += ":";
  text += name;
  if (protocol == BuddyProtocol::kRVCP) {
    text += "@";
    text += group;
  }
  return text;
}

// The prefixes keep a SIP and an RTP buddy with the same address apart. The group is not part of
// the key, so "desk" in two RVCP groups gives the same key twice.
QNTastr Buddy::keyName() const {
  switch (protocol) {
    case BuddyProtocol::kRVCP:
    case BuddyProtocol::kRVCPD: return name;
    case BuddyProtocol::kSIP: {
      QNTastr key("S_");
      key += name;
      return key;
    }
    case BuddyProtocol::kRTP: {
      QNTastr key("R_");
      key += name;
      return key;
    }
    default: return QNTastr();
  }
}

void Buddy::setGroupPassword(const QNTastrc& password) {
  // The result depends on the protocol, so the protocol must be set before this call; a later
  // set() would clear the password again.
  if (password.isEmpty() && protocol == BuddyProtocol::kRVCP) {
    groupPassword = publicGroupPassword();
  } else {
    groupPassword = password;
  }
}

int Buddy::redialCount() const {
  switch (redial) {
    case 0: return 0;
    case 1: return 3;
    case 2: return 10;
    case 3: return 1000000;
    default: return -1;
  }
}

bool Buddy::samePeer(const Buddy& a, const Buddy& b) {
  if (a.protocol == BuddyProtocol::kNone || a.protocol != b.protocol) return false;
  if (!(a.name == b.name)) return false;
  // The group counts for RVCP only; for the other protocols a difference in group is ignored.
  return a.protocol != BuddyProtocol::kRVCP || a.group == b.group;
}

// This is a sort order and not an identity test: two records of protocol 0 with equal names
// compare as 0, although samePeer refuses them.
int Buddy::compare(const Buddy& a, const Buddy& b) {
  if (a.protocol != b.protocol) return a.protocol < b.protocol ? -1 : 1;
  if (a.protocol == BuddyProtocol::kRVCP) {
    const int byGroup = a.group.compare(b.group, false);
    if (byGroup != 0) return byGroup;
  }
  return a.name.compare(b.name, false);
}

QNTastr Buddy::describe(const QNTastrc& prefix) const {
  QNTastr line;
  if (!prefix.isEmpty()) {
    line += prefix;
    line += ": ";
  }
  const char* protocolName = BuddyProtocol::name(protocol);
  line += "dev(";
  line += name;
  line += ") grp(";
  line += group;
  line += ") nick(";
  line += nickname;
  line += ") ";
  line += protocolName != nullptr ? protocolName : "?";
  line += " panic(";
  line += QNTastr::fromInt64(panic);
  line += ") id(";
  line += QNTastr::fromInt64(id);
  line += ") stat(";
  line += QNTastr::fromInt64(status);
  line += ")";
  return line;
}

int Buddy::callRequest(QNTudpcommMsg& message) const {
  // Emptying comes first and each case writes only after its checks, so no error path leaves a
  // partial request behind.
  message.setLength(0);
  switch (protocol) {
    case BuddyProtocol::kRVCP:
      message.putU32(ipd_tel_connName).putAstr(name).putAstr(group);
      return QNNclientType::kTelephony;
    case BuddyProtocol::kSIP:
      message.putU32(ipd_sip_command).putU32(kSipConnect).putAstr(name);
      return QNNclientType::kSIP;
    case BuddyProtocol::kRTP: {
      if (!name.isEmpty() && isDigit(name.text()[0])) {
        uint32_t address = 0;
        uint16_t port = kDefaultPort;
        if (QNTparseIpPort(name.text(), &address, &port) != 1) return kBadRtpAddress;
        message.putU32(ipd_tel_pushToIp).putU32(kPushStart).putU32(address).putU32(port).putU32(0);
        return QNNclientType::kTelephony;
      }
      // splitPort shortens the text it is given, so it works on a copy and the stored name keeps
      // its port.
      QNTastr host(name);
      uint16_t port = kDefaultPort;
      const int code = splitPort(host, port);
      if (code != 0) return code;
      message.putU32(ipd_tel_pushToHost).putU32(kPushStart).putAstr(host).putU32(port).putU32(0);
      return QNNclientType::kTelephony;
    }
    case BuddyProtocol::kRVCPD: {
      QNTastr host(name);
      uint16_t port = kDefaultPort;
      const int code = splitPort(host, port);
      if (code != 0) return code;
      uint32_t address = 0;
      // The port was checked before the address, so "studio:70000" reports -2 and not -185.
      if (QNTparseDottedQuad(host.text(), &address) != 1) return QNNbuddyError::kBadIPv4;
      message.putU32(ipd_tel_connDirect).putU32(address).putU16(port);
      return QNNclientType::kTelephony;
    }
    default: return QNNbuddyError::kBadType;
  }
}
