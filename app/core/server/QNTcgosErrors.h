// The error band of the board-watchdog wrapper (-8793 to -8799). Not for the CPLD's
// watchdog register, which reports nothing.
#pragma once

namespace QNNcgosError {
constexpr int kInstallFailed = -8799;
constexpr int kInitFailed = -8798;
constexpr int kNotAvailable = -8797;
constexpr int kNoBoard = -8796;
constexpr int kNoWatchdog = -8793;
}  // namespace QNNcgosError
