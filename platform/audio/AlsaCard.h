// Which ALSA card a program's card name means. On the unit the name stands as it is; on
// the simulated board "default" (and every other name) is the card that ORVANE_ALSA_CARD
// names, never the machine's own default card: without that setting there is no card
// (an empty name, which the mixer refuses).
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr const char* kAlsaCardVariable = "ORVANE_ALSA_CARD";

std::string alsaCard(std::string_view name);

}  // namespace platform
