// One phonebook entry ("buddy"): a peer the unit can call, with its protocol, the
// alias shown to users, its panic-dial input, redial setting and optionally coding
// settings of its own. Holds the validation, the URI and key forms, and the connect
// request that the call manager sends for it. Not the list: BuddyList keeps the
// entries unique and carries them in messages and files.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastr.h"
#include "app/common/BuddyProtocol.h"

class QNTudpcommMsg;

class Buddy {
 public:
  // The port of an RTP push host or an RVCPD address without one.
  static constexpr uint16_t kDefaultPort = 9150;
  // Codes of callRequest besides the phonebook band.
  static constexpr int kPortNotANumber = -1;
  static constexpr int kPortOutOfRange = -2;
  static constexpr int kBadRtpAddress = -3;

  static constexpr int32_t kStatusUnknown = 0;
  static constexpr int32_t kStatusOffline = 1;
  static constexpr int32_t kStatusOnline = 2;

  QNTastr name;           // RVCP device name, or the address (with an optional ":port")
  QNTastr group;          // directory group (RVCP only)
  QNTastr nickname;       // alias; empty when none
  QNTastr groupPassword;  // directory group password (RVCP)
  uint32_t protocol = BuddyProtocol::kNone;
  int32_t panic = 0;  // panic-dial input (1..), 0 when none
  int32_t id = -1;    // inside the list; -1 until the list assigns one
  int32_t status = kStatusUnknown;
  int32_t redial = -1;     // 0..3; -1 when not set
  int32_t codecMode = -1;  // 0..13, -1 when the buddy has no coding settings of its own
  int32_t minBitrate = 0;
  int32_t maxBitrate = 0;
  int32_t minDecoderBuffer = 0;
  int32_t maxDecoderBuffer = 0;

  // Texts, protocol, panic, id, status and redial to a new record's values; the five
  // coding values stay.
  void clear();
  // Clears, trims blanks and tabs from name and group, then: empty name -199, a
  // protocol other than 1..4 -197, a group with a protocol other than RVCP -194, RVCP
  // without group -196; else stores the three and 0.
  int set(const QNTastrc& name, const QNTastrc& group, uint32_t protocol);
  // A leading "sip:" (any case) dropped, then set as SIP.
  int setSip(const QNTastrc& address);
  int setRtp(const QNTastrc& address);
  // RVCP with a group, RVCPD without.
  int setRvcp(const QNTastrc& name, const QNTastrc& group);
  // BuddyProtocol::parse of the text into the protocol field; returns it.
  uint32_t setProtocolText(const QNTastrc& text);
  // "rvcp:name@group", "rvcp:name" (RVCPD), "rvcpd:address", "sip:address",
  // "rtp:address", schemes in any case, nothing trimmed: 0, -196, -194, -198 or -197.
  int parseUri(const QNTastrc& text);
  // The URI in lower-case scheme form; empty for protocol 0.
  QNTastr uri() const;
  // The name for RVCP and RVCPD, "S_" + name for SIP, "R_" + name for RTP, else empty.
  QNTastr keyName() const;
  // An empty password of an RVCP buddy becomes the public group's.
  void setGroupPassword(const QNTastrc& password);
  // Attempts of the redial setting: 0, 3, 10 or 1000000 ("forever"); -1 when not set.
  int redialCount() const;
  // One line for logs and the console: "<prefix>: " (none for an empty prefix), then
  // "dev(name) grp(group) nick(nickname) PROTOCOL panic(n) id(n) stat(n)". The group
  // password is never part of it.
  QNTastr describe(const QNTastrc& prefix) const;

  // The same protocol (not 0), the same name and, for RVCP, the same group.
  static bool samePeer(const Buddy& a, const Buddy& b);
  // The order shown to users: protocol, then for RVCP the group, then the name, texts
  // ignoring case; -1, 0 or 1.
  static int compare(const Buddy& a, const Buddy& b);

  // Writes the connect request into the emptied message and returns the process type
  // that receives it: {73 name group} to telephony for RVCP, {163 1 name} to the SIP
  // agent, {91 1 address port 0} or {90 1 host port 0} to telephony for RTP, {72
  // address u16 port} to telephony for RVCPD. Errors leave the message empty: -197
  // for protocol 0, -185 for an RVCPD name that is no dotted quad, -3 for an RTP
  // address that does not parse, -1 or -2 for a bad port.
  int callRequest(QNTudpcommMsg& message) const;
};
