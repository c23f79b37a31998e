// The maker's two registered 24-bit MAC vendor prefixes, one build-wide setting (build
// option QN_MAKER_OUIS): a unit whose WAN port carries an address outside both has not
// had its address programmed. Not a list of every vendor.
#pragma once

#include <cstdint>

#include "QNFTlib/net/QNTmacAddr.h"

inline constexpr int kMakerOuiCount = 2;
extern const uint32_t kMakerOuis[kMakerOuiCount];

// Whether the address begins with one of the two prefixes.
bool hasMakerOui(const QNTmacAddr& address);
