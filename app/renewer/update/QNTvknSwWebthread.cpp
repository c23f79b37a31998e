#include "renewer/update/QNTvknSwWebthread.h"

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselLoop.h"

QNTvknSwWebthread::~QNTvknSwWebthread() {
  // The body uses the loop and the sockets of this object: end it before they go.
  if (handle() != 0 && !isFinished()) {
    (void)cancel();
    join();
  }
  (void)stop();
}

int QNTvknSwWebthread::start(uint16_t port, int backlog, int mode) {
  if (const int r = QNTtcpServer::start(port, loop_, backlog, mode); r != 0) return r;
  return terminator().open(loop_, mode);
}

void QNTvknSwWebthread::body() {
  QNTselLoop loop(loop_);
  while (loop.step(QNFtickUs()) == 0 && !terminator().isStopped()) {}
  // Open connections stay until the server goes.
  (void)stop();
}
