// A pipe that carries 32-bit words, for waking a thread with a small code (one write
// of four bytes is atomic). Not for data streams: see QNTpipeChan.
#pragma once

#include <cstdint>

class QNTptpipe {
 public:
  QNTptpipe() = default;
  QNTptpipe(const QNTptpipe&) = delete;
  QNTptpipe& operator=(const QNTptpipe&) = delete;
  ~QNTptpipe() { close(); }

  int open();  // the system result
  void close();
  int put(uint32_t word);  // the write result
  // The next word; 0 when the read fails or ends before four bytes.
  uint32_t get();

  int readFd() const { return fd_[0]; }
  int writeFd() const { return fd_[1]; }

 private:
  int fd_[2] = {-1, -1};
};
