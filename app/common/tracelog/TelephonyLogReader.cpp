/*
 * Handles at most one event per call of poll, from the socket or from the standard input. A
 * received line is copied to area_ and its length returned, file pieces go to disk, and other
 * replies give 0. The requests only send, under the id that the connect step stored; their replies
 * arrive through later calls of poll.
 */
#include "app/common/tracelog/TelephonyLogReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

int TelephonyLogReader::requestAll() {
  buildRequest(kAll, clientId_);
  return sendBuilt(server_) < 0 ? -1 : 0;
}

int TelephonyLogReader::requestFile() {
  buildRequest(kFile, clientId_);
  if (sendBuilt(server_) < 0) return -1;
  fileState_ = 1;
  return 0;
}

int TelephonyLogReader::handleKeyboard() {
  const ssize_t n = ::read(STDIN_FILENO, keyboard_, sizeof keyboard_);
  if (n <= 0) {
    // End of input keeps the descriptor ready, so each later poll would return at once; EAGAIN and
    // EINTR are passing states and keep it watched.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) watchKeyboard_ = false;
    return 0;
  }
  keyboardCount_ = static_cast<int>(n);
  const char c = keyboard_[n - 1];
  if (c == 'q' || c == 'x') return -1;
  if (c == 'r') {
    std::printf("Get all available message\n");
    return requestAll();
  }
  if (c == 'v') {
    verbosity_ = (verbosity_ + 1) % 4;
    std::fprintf(stderr, "Changing verbose level to %d\n", verbosity_);
  }
  if (c == 'f') {
    std::printf("Writing to file %s\n", kFileName);
    return requestFile();
  }
  return 0;
}

int TelephonyLogReader::poll(int waitMs) {
  pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  const int ready = ::poll(fds, watchKeyboard_ ? 2 : 1, waitMs);
  if (ready < 0) {
    if (verbosity_ > 0) std::perror("select");
    return -1;
  }
  if (ready == 0) return 0;
  // The socket goes first; a key pressed at the same time stays unread until the next call.
  if (fds[0].revents & POLLIN) {
    uint8_t bytes[kDatagramSize];
    const int n = receive(bytes, sizeof bytes);
    if (n < 0) return 0;
    switch (parseReply(bytes, n)) {
      case kFilePiece: writeFilePiece(kFileName, buffer_, length_); return 0;
      case kEfile:
        if (fileState_ != 0) {
          writeFilePiece(kFileName, nullptr, 0);
          closeFile();
        }
        return 0;
      case kLog: std::memcpy(area_, buffer_, static_cast<size_t>(length_)); return length_;
      default: return 0;
    }
  }
  if (watchKeyboard_ && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) return handleKeyboard();
  return 0;
}
