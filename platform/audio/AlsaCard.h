// Which ALSA card or device a program's name means. On the unit the name stands as it is.
// On the simulated board every name leads to the card that ORVANE_ALSA_CARD names, never
// to a card of the machine: a card name ("default") becomes the setting itself, and a
// device text keeps its card and device part after the setting's name ("hw:0,0" ->
// "<name>:0,0", "hw:0" -> "<name>:0"), so that callers that check the "name:card,device"
// form still see it. Without the setting there is no card (an empty name, which the
// mixer and the PCM and control openers refuse).
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr const char* kAlsaCardVariable = "ORVANE_ALSA_CARD";

std::string alsaCard(std::string_view name);

}  // namespace platform
