// A terminal-settings block of a serial device or terminal: read from a descriptor,
// changed (speeds, raw mode, modem control) and applied again. Not a device: the
// descriptor stays the caller's.
#pragma once

#include <termios.h>

class QNTtermios {
 public:
  static constexpr int kOutput = 1;  // directions of setSpeed
  static constexpr int kInput = 2;

  QNTtermios() = default;
  // load(fd); its result is lost, the block is clear when it failed.
  explicit QNTtermios(int fd) { (void)load(fd); }

  // Clears the block, then fills it with the descriptor's settings: tcgetattr's result.
  int load(int fd);
  // tcsetattr with the action (TCSANOW, TCSADRAIN, TCSAFLUSH): its result.
  int apply(int fd, int action) const;
  // Sets the output speed (bit 0 of directions) and the input speed (bit 1) to the
  // speed code (B19200 ...): the first failing call's result, else 0.
  int setSpeed(int directions, speed_t code);
  void makeRaw() { cfmakeraw(&block_); }
  // on: the modem control lines count (CLOCAL clear); off: they are ignored.
  void setModemControl(bool on);
  bool modemControl() const { return (block_.c_cflag & CLOCAL) == 0; }
  const termios& block() const { return block_; }

 private:
  termios block_{};
};
