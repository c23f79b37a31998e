// One board opened through the board controller's library. Not the watchdog.
#pragma once

#include <cstdint>

class QNTcgosBoard {
 public:
  ~QNTcgosBoard() { close(); }
  // 0, or -8796 with no board open.
  [[nodiscard]] int open(int number);
  void close();
  int32_t handle() const { return handle_; }

 private:
  int32_t handle_ = -1;
};
