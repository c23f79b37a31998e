// Error codes of the ALSA mixer wrapper (ALSA's own negative results pass unchanged).
#pragma once

namespace QNNalsaError {
constexpr int kEmptyName = -8449;       // empty card name; a missing argument
constexpr int kOpenFailed = -8448;      // snd_mixer_open failed
constexpr int kNotBound = -8447;        // no mixer handle, or the element is not bound
constexpr int kAttachFailed = -8446;    // snd_mixer_attach failed
constexpr int kRegisterFailed = -8445;  // snd_mixer_selem_register failed
constexpr int kLoadFailed = -8444;      // snd_mixer_load failed
constexpr int kUnnamedElement = -8443;  // an element without a name while listing
constexpr int kNoElement = -8442;       // no simple element of that name
constexpr int kNotAvailable =
    -8441;  // no volume or switch that way, a subset on a joined control, equal limits
constexpr int kNotEnumerated = -8440;  // the element is not enumerated
}  // namespace QNNalsaError
