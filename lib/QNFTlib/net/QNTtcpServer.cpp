#include "QNFTlib/net/QNTtcpServer.h"

#include <cerrno>

#include "QNFTlib/net/QNTnetErrors.h"
#include "QNFTlib/net/QNTtcpClient.h"
#include "QNFTlib/select/QNTselFDSET.h"

QNTtcpServer::~QNTtcpServer() { stop(); }

int QNTtcpServer::start(uint16_t port, QNTselFDSET& loop, int backlog, int mode) {
  if (socket_.listenPort(port, backlog, mode) < 0) {
    // The listen closed any earlier socket and may have left a new, unbound one: close
    // that too and leave the loop, so that no readiness ever listens on a port nobody
    // chose. errno keeps the cause of the failed call.
    const int cause = errno;
    (void)stop();
    (void)socket_.close();
    port_ = 0;
    errno = cause;
    return QNNnetError::kTcpCannotListen;
  }
  // One readiness accepts every pending peer; the accept after the last one finds none
  // instead of waiting.
  socket_.setBlocking(false);
  port_ = port;
  unregister();
  loop_ = &loop;
  loop.addRcv(this, socket_.descriptor());
  return 0;
}

int QNTtcpServer::stop() {
  if (loop_ == nullptr) return 0;
  resume_.cancel();
  unregister();
  loop_ = nullptr;
  return socket_.close();
}

void QNTtcpServer::status(int, QNTtcpClient*) {}

const char* QNTtcpServer::statusText(int code) {
  switch (code) {
    case kStatusConnected: return "Connected";
    case kStatusRefused: return "Refused";
    case kStatusDisconnect: return "Disconnect";
    case QNNnetError::kTcpCannotListen: return "Cannot listen";
    case QNNnetError::kTcpCannotAccept: return "Cannot accept";
    case QNNnetError::kTcpServerRunning: return "Server already running";
    default: return "unknown";
  }
}

bool QNTtcpServer::onReceive(int64_t now) {
  for (int n = 0; n < kAcceptsPerPass; ++n) {
    const Accept result = acceptOne(n == 0);
    if (result == Accept::outOfDescriptors) return pauseAccepting(now);
    if (result == Accept::none) break;
  }
  if (socket_.relisten() == 0) return true;
  unregister();
  return false;
}

// Having accepted one already, finding none is the normal end of the pass, not a failure.
QNTtcpServer::Accept QNTtcpServer::acceptOne(bool first) {
  // Accepted non-blocking, as connections run, with the peer's address from the accept.
  QNTtcpSocket accepted;
  QNTsockAddr peer;
  if (socket_.accept(&accepted, false, peer) < 0) {
    const int error = errno;
    const bool none = error == EAGAIN || error == EWOULDBLOCK;
    if (first || !none) status(QNNnetError::kTcpCannotAccept, nullptr);
    const bool outOfDescriptors =
        error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
    return outOfDescriptors ? Accept::outOfDescriptors : Accept::none;
  }
  QNTtcpClient* connection = createConnection(peer);
  if (connection == nullptr) {
    status(kStatusRefused, nullptr);
  } else {
    adopt(connection, accepted);
  }
  return Accept::accepted;
}

// The peer stays in the backlog meanwhile; a freed descriptor lets the next try take it.
bool QNTtcpServer::pauseAccepting(int64_t now) {
  if (loop_ == nullptr) return true;
  unregister();
  loop_->addTim(&resume_, now + kAcceptPauseUs);
  return false;
}

int64_t QNTtcpServer::ResumeTimer::onTimer(int64_t) {
  if (server_.loop_ != nullptr && server_.socket_.isOpen())
    server_.loop_->addRcv(&server_, server_.socket_.descriptor());
  return 0;
}

// A connection the loop cannot watch would never be read or closed and would keep
// its descriptor for good, so it is refused like a null connection.
void QNTtcpServer::adopt(QNTtcpClient* connection, QNTtcpSocket& accepted) {
  connection->socket_.takeOver(accepted);
  connection->socket_.setBlocking(false);
  if (loop_ == nullptr || loop_->addRcv(connection, connection->socket_.descriptor()) == 0) {
    delete connection;
    status(kStatusRefused, nullptr);
    return;
  }
  status(kStatusConnected, connection);
  connection->loop_ = loop_;
  connection->onAccepted();
}
