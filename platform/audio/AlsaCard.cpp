#include "platform/audio/AlsaCard.h"

#include <cstdlib>

#include "platform/board/Board.h"

namespace platform {

std::string alsaCard(std::string_view name) {
  if (!isSimulated()) return std::string(name);
  const char* chosen = std::getenv(kAlsaCardVariable);
  return chosen != nullptr ? chosen : "";
}

}  // namespace platform
