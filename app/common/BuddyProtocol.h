// The kind of peer a phonebook entry names, carried as a u32 in messages and files:
// 0 none, 1 RVCP (device name in a directory group), 2 SIP, 3 RTP push, 4 RVCPD
// (device by address). Each kind has an upper-case name and a URI scheme.
#pragma once

#include <cstdint>

#include "QNFTlib/strings/QNTastrc.h"

class BuddyProtocol {
 public:
  enum : uint32_t { kNone = 0, kRVCP = 1, kSIP = 2, kRTP = 3, kRVCPD = 4, kCount = 5 };
  // What parse gives for a text that names no kind; no other operation accepts it.
  static constexpr uint32_t kUnknown = 5;

  BuddyProtocol() = default;
  explicit BuddyProtocol(int value) { set(value); }

  // 0..4 kept, anything else 0.
  void set(int value);
  uint32_t value() const { return value_; }

  // The empty text 0, exactly "rvcp" 1, "sip" 2, "rtp" 3, "rvcpd" 4, else kUnknown.
  static uint32_t parse(const QNTastrc& text);
  // "NONE", "RVCP", "SIP", "RTP", "RVCPD"; null outside 0..4.
  static const char* name(uint32_t protocol);
  // "", "rvcp", "sip", "rtp", "rvcpd"; null outside 0..4.
  static const char* scheme(uint32_t protocol);

 private:
  uint32_t value_ = kNone;
};
