#include "html/server/MyJavaSock.h"

#include <unistd.h>

MyJavaSock::MyJavaSock(IPClogger& log, uint16_t port) : log_(&log) {
  listening_ = socket_.listenPort(port, 5, QNTtcpSocket::kModeDualStackOrIPv4) == 0;
  if (listening_) {
    socket_.setBlocking(false);
  } else {
    (void)socket_.close();
  }
}

bool MyJavaSock::onReceive(int64_t) {
  QNTtcpSocket peer;
  while (socket_.accept(&peer) == 0) (void)peer.close();
  return true;
}

void MyJavaSock::offer(QNTudpcommMsg&) {}
