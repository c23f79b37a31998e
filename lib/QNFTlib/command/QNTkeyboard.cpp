/*
 * Reads standard input byte by byte and switches a terminal between raw mode and the settings
 * found at construction. Raw mode is built from a fresh reading of the current settings, while
 * restore() writes back the kept snapshot. The waiting, polling and plain single-byte reads end in
 * getChar(), where the end of input is recorded.
 */
#include "QNFTlib/command/QNTkeyboard.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

QNTkeyboard::QNTkeyboard() { haveSaved_ = tcgetattr(STDIN_FILENO, &saved_) == 0; }

QNTkeyboard::~QNTkeyboard() { restore(); }

int QNTkeyboard::inputDescriptor() const { return STDIN_FILENO; }

void QNTkeyboard::restore() {
  if (haveSaved_) (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);  // nothing else to do
}

void QNTkeyboard::setMode(bool raw) {
  if (raw) {
    (void)makeRaw(STDIN_FILENO, false);  // not a terminal: read as it is
  } else {
    restore();
  }
}

int QNTkeyboard::makeRaw(int fd, bool save) {
  if (isatty(fd) == 0) return kNotTerminal;
  struct termios mode {};
  if (tcgetattr(fd, &mode) != 0) return kCannotRead;
  // setMode(true) passes false here, so entering raw mode twice cannot replace the snapshot with
  // settings that are already raw.
  if (save) {
    saved_ = mode;
    haveSaved_ = true;
  }
  mode.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  mode.c_oflag &= ~OPOST;
  mode.c_cflag |= CS8;
  mode.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  // A read blocks until one byte is there and then returns without an inter-byte timer.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSAFLUSH, &mode) == 0 ? 0 : kCannotApply;
}

int QNTkeyboard::getChar() {
  unsigned char c = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    // A signal that interrupts the read is not the end of input, so the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    // End of input or a read error: no byte will come.
    atEnd_ = true;
    return kEndOfInput;
  }
}

int QNTkeyboard::waitChar(int64_t timeoutUs) {
  struct pollfd p {
    STDIN_FILENO, POLLIN, 0
  };
  // Rounds up to whole milliseconds: 1 µs waits 1 ms instead of not at all, 0 still polls, and a
  // negative time waits without limit.
  const int ms = timeoutUs < 0 ? -1 : static_cast<int>((timeoutUs + 999) / 1000);
  if (::poll(&p, 1, ms) <= 0) return kTimedOut;
  return getChar();
}

int QNTkeyboard::readBlock(void* buf, int n) {
  return static_cast<int>(::read(STDIN_FILENO, buf, n < 0 ? 0 : static_cast<size_t>(n)));
}
