#include "renewer/update/QNTvknSwWebthread.h"

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselLoop.h"

QNTvknSwWebthread::QNTvknSwWebthread(const char* unitName, const char* productName,
                                     QNTvknSwState* steps)
    : unitName_(unitName), productName_(productName), steps_(steps) {}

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
  return terminator_.open(loop_, mode);
}

QNTtcpClient* QNTvknSwWebthread::createConnection(const QNTsockAddr&) {
  // No page yet: the peer is accepted and closed at once.
  ++accepted_;
  return nullptr;
}

void QNTvknSwWebthread::body() {
  QNTselLoop loop(loop_);
  while (loop.step(QNFtickUs()) == 0 && !terminator_.isStopped()) {}
  (void)stop();
}
