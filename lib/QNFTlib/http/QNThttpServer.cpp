#include "QNFTlib/http/QNThttpServer.h"

#include <algorithm>

#include "QNFTlib/http/QNThttpErrors.h"
#include "QNFTlib/http/QNThttpResponse.h"
#include "QNFTlib/http/QNThttpSC.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/select/QNTselFDSET.h"

namespace {
constexpr int64_t kMaxCheckIntervalUs = 1'000'000;
}

QNThttpServer::QNThttpServer() : log_(&QNFnullPrint), idleTimer_(*this) {}

QNThttpServer::~QNThttpServer() {
  for (QNThttpSC* connection : connections_) {
    connection->detachFromServer();
    delete connection;
  }
  connections_.clear();
  for (auto& connection : detached_) connection->detachFromServer();
}

QNTprint* QNThttpServer::setLog(QNTprint* log) {
  log_ = log != nullptr ? log : &QNFnullPrint;
  return log_;
}

QNTtcpClient* QNThttpServer::createConnection(const QNTsockAddr& peer) {
  if (connectionCount() >= maxConnections_) return nullptr;
  auto* connection = new QNThttpSC(*this, peer, *log_);
  addConnection(connection);
  armIdleTimer();
  return connection;
}

void QNThttpServer::addConnection(QNThttpSC* connection) { connections_.push_back(connection); }

void QNThttpServer::removeConnection(QNThttpSC* connection) {
  auto it = std::find(connections_.begin(), connections_.end(), connection);
  if (it != connections_.end()) connections_.erase(it);
}

// Matching on the port alone could hand a response to another client that happens to
// use the same port from another address.
QNThttpSC* QNThttpServer::findConnection(const QNTsockAddr& peer) const {
  for (QNThttpSC* connection : connections_) {
    if (connection->myRequest.peer().compare(peer) == 0) return connection;
  }
  return nullptr;
}

int QNThttpServer::sendResponse(const QNTsockAddr& peer, QNThttpResponse* response) {
  if (response == nullptr) return QNNhttpError::kNoData;
  QNThttpSC* connection = findConnection(peer);
  if (connection == nullptr) return QNNhttpError::kNoConnection;
  return connection->send(response) ? 0 : QNNhttpError::kConnectionBusy;
}

bool QNThttpServer::takeConnection(const QNTsockAddr& peer, QNTtcpSocket& socket) {
  QNThttpSC* connection = findConnection(peer);
  if (connection == nullptr) return false;
  socket.takeOver(connection->socket());
  connection->leaveLoop();
  removeConnection(connection);
  connection->detachFromServer();
  // Released at the next idle check: the request must outlive the running getResponse.
  detached_.emplace_back(connection);
  armIdleTimer();
  return true;
}

int64_t QNThttpServer::checkInterval() const {
  if (idleTimeoutUs_ <= 0) return kMaxCheckIntervalUs;
  return std::min(kMaxCheckIntervalUs, std::max<int64_t>(idleTimeoutUs_ / 4, 1));
}

void QNThttpServer::armIdleTimer() {
  QNTselFDSET* loop = selectLoop();
  if (loop == nullptr || idleTimer_.isActive()) return;
  loop->addTim(&idleTimer_, loop->now() + checkInterval());
}

int64_t QNThttpServer::checkIdle(int64_t now) {
  detached_.clear();
  if (idleTimeoutUs_ > 0) {
    std::vector<QNThttpSC*> idle;
    for (QNThttpSC* connection : connections_) {
      if (now - connection->lastActivity() >= idleTimeoutUs_) idle.push_back(connection);
    }
    for (QNThttpSC* connection : idle) delete connection;
  }
  return connections_.empty() ? 0 : now + checkInterval();
}
