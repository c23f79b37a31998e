/*
 * Chooses the shadow database by board and rebuilds an entry's line around a new password hash.
 */
#include "platform/shadow/ShadowDatabase.h"

#include "platform/board/Board.h"
#include "platform/shadow/sim/SimShadowDatabase.h"
#include "platform/shadow/unit/UnitShadowDatabase.h"

namespace platform {

std::string ShadowEntry::withPassword(std::string_view hash) const {
  const std::string head = name + ":" + password;
  // Keeps what follows the old password: "ann:x:1:0" with hash "H" becomes "ann:H:1:0".
  const std::string rest =
      line.compare(0, head.size(), head) == 0 ? line.substr(head.size()) : std::string();
  return name + ":" + std::string(hash) + rest;
}

ShadowDatabase& shadowDatabase() {
  static UnitShadowDatabase unitDatabase;
  static SimShadowDatabase simDatabase;
  if (board() == Board::unit) return unitDatabase;
  return simDatabase;
}

}  // namespace platform
