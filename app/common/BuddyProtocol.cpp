/*
 * Maps protocol numbers to names and URI schemes and back through one table whose row index is the
 * protocol number, so the rows must stay in the order of the enum.
 */
#include "app/common/BuddyProtocol.h"

namespace {

struct Row {
  const char* name;
  const char* scheme;
};

constexpr Row kRows[BuddyProtocol::kCount] = {
    {"NONE", ""}, {"RVCP", "rvcp"}, {"SIP", "sip"}, {"RTP", "rtp"}, {"RVCPD", "rvcpd"},
};

}  // namespace

void BuddyProtocol::set(int value) {
  // The range is tested on the signed value before the cast, so -1 becomes kNone and not a huge
  // unsigned number.
  value_ = value >= 0 && value < static_cast<int>(kCount) ? static_cast<uint32_t>(value) : kNone;
}

uint32_t BuddyProtocol::parse(const QNTastrc& text) {
  for (uint32_t p = 0; p < kCount; ++p) {
    if (text == QNTastrc(kRows[p].scheme)) return p;
  }
  return kUnknown;
}

const char* BuddyProtocol::name(uint32_t protocol) {
  return protocol < kCount ? kRows[protocol].name : nullptr;
}

const char* BuddyProtocol::scheme(uint32_t protocol) {
  return protocol < kCount ? kRows[protocol].scheme : nullptr;
}
