// Initialisation of the board controller's library, through the platform layer. Not
// the board or its watchdog: see QNTcgosBoard and QNTcgosWatchdog.
#pragma once

class QNTcgosLib {
 public:
  // 0, or -8799 (install failed), -8798 (second initialisation failed), -8797.
  [[nodiscard]] int initialize();
  void uninitialize();
};
