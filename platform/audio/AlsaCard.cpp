#include "platform/audio/AlsaCard.h"

#include <cstdlib>

#include "platform/board/Board.h"

namespace platform {

std::string alsaCard(std::string_view name) {
  if (!isSimulated()) return std::string(name);
  const char* chosen = std::getenv(kAlsaCardVariable);
  if (chosen == nullptr || *chosen == '\0') return "";
  const std::string_view setting(chosen);
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::string(setting);
  // The setting may itself carry arguments ("stand:1"); only its name goes before ours.
  return std::string(setting.substr(0, setting.find(':'))) + std::string(name.substr(colon));
}

}  // namespace platform
