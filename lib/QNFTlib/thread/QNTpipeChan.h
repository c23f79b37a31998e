// A pipe that carries byte buffers between threads. Not for single wake-up words:
// see QNTptpipe.
#pragma once

#include <sys/types.h>

class QNTpipeChan {
 public:
  QNTpipeChan() = default;
  QNTpipeChan(const QNTpipeChan&) = delete;
  QNTpipeChan& operator=(const QNTpipeChan&) = delete;
  ~QNTpipeChan() { close(); }

  int open();  // the system result
  void close();
  ssize_t write(const void* buffer, size_t length);  // the system result
  ssize_t read(void* buffer, size_t length);         // the system result

  int readFd() const { return fd_[0]; }
  int writeFd() const { return fd_[1]; }

 private:
  int fd_[2] = {-1, -1};
};
