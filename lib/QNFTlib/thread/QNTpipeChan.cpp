/*
 * Moves bytes through a pipe with one system call per request, so a call may transfer less than
 * was asked.
 */
#include "QNFTlib/thread/QNTpipeChan.h"

#include <unistd.h>

#include "QNFTlib/thread/QNTpipeEnds.h"

int QNTpipeChan::open() { return QNFpipeOpen(fd_); }

void QNTpipeChan::close() { QNFpipeClose(fd_); }

ssize_t QNTpipeChan::write(const void* buffer, size_t length) {
  return ::write(fd_[1], buffer, length);
}

ssize_t QNTpipeChan::read(void* buffer, size_t length) { return ::read(fd_[0], buffer, length); }
