// The error codes of the phonebook record and list (band -199 to -185) and their texts.
#pragma once

namespace QNNbuddyError {
constexpr int kNameMissing = -199;
constexpr int kNameNotFound = -198;
constexpr int kBadType = -197;
constexpr int kGroupMissing = -196;
constexpr int kGroupPasswordMissing = -195;
constexpr int kGroupNotNeeded = -194;
constexpr int kGroupPasswordNotNeeded = -193;
constexpr int kAliasMissing = -192;
constexpr int kRvcpNameInvalid = -191;
constexpr int kFormatInvalid = -190;
constexpr int kPeerInvalid = -189;
constexpr int kPeerExists = -188;
constexpr int kAliasInUse = -187;
constexpr int kIdNotFound = -186;
constexpr int kBadIPv4 = -185;
}  // namespace QNNbuddyError

// The text of a code; "Unknown buddy error" for any other code.
const char* buddyErrorText(int code);
