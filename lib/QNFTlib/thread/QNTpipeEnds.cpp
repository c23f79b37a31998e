/*
 * Manages a descriptor pair in which -1 marks a closed end, so closing again does nothing.
 */
#include "QNFTlib/thread/QNTpipeEnds.h"

#include <fcntl.h>
#include <unistd.h>

int QNFpipeOpen(int (&fd)[2]) {
  QNFpipeClose(fd);
  return pipe2(fd, O_CLOEXEC);
}

void QNFpipeClose(int (&fd)[2]) {
  for (int& end : fd) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}
