#include "QNFTlib/thread/QNTpipeEnds.h"

#include <unistd.h>

int QNFpipeOpen(int (&fd)[2]) {
  QNFpipeClose(fd);
  return pipe(fd);
}

void QNFpipeClose(int (&fd)[2]) {
  for (int& end : fd) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}
