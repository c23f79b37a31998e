/*
 * Edits an in-memory copy of terminal settings; changes reach the descriptor only through apply.
 */
#include "QNFTlib/files/QNTtermios.h"

int QNTtermios::load(int fd) {
  block_ = termios{};
  const int rc = tcgetattr(fd, &block_);
  // Leaves no partial settings behind after a failure.
  if (rc != 0) block_ = termios{};
  return rc;
}

int QNTtermios::apply(int fd, int action) const { return tcsetattr(fd, action, &block_); }

int QNTtermios::setSpeed(int directions, speed_t code) {
  if ((directions & kOutput) != 0) {
    if (const int rc = cfsetospeed(&block_, code); rc != 0) return rc;
  }
  // With both bits set (3), a failed output speed returns before the input speed is touched.
  if ((directions & kInput) != 0) {
    if (const int rc = cfsetispeed(&block_, code); rc != 0) return rc;
  }
  return 0;
}

void QNTtermios::setModemControl(bool on) {
  if (on) {
    block_.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
  } else {
    block_.c_cflag |= CLOCAL;
  }
}
