#include "QNFTlib/http/QNThttpServer.h"

#include <algorithm>

#include "QNFTlib/http/QNThttpErrors.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpResponse.h"
#include "QNFTlib/http/QNThttpSC.h"
#include "QNFTlib/print/QNTprint.h"
#include "QNFTlib/select/QNTselFDSET.h"

namespace {
constexpr int64_t kMaxCheckIntervalUs = 1'000'000;
}

QNThttpServer::QNThttpServer() : log_(&QNFnullPrint), idleTimer_(*this) {}

QNThttpServer::~QNThttpServer() {
  for (auto& connection : connections_) connection->detachFromServer();
  connections_.clear();
  for (auto& connection : detached_) connection->detachFromServer();
}

QNTprint* QNThttpServer::setLog(QNTprint* log) {
  log_ = log != nullptr ? log : &QNFnullPrint;
  return log_;
}

namespace {

bool stillArriving(const QNThttpSC& connection) {
  const int state = connection.myRequest.state();
  return !connection.isClosed() && !connection.hasPending() &&
         (state == QNThttpRequest::kReadingHeader || state == QNThttpRequest::kReceivingBody);
}

}  // namespace

// Connections marked to close are on their way out and take no room. host null: the
// whole server.
bool QNThttpServer::makeRoom(const QNTsockAddr* host) {
  const int limit = host == nullptr ? maxConnections_ : maxPerHost();
  int held = 0;
  QNThttpSC* oldest = nullptr;
  for (const auto& connection : connections_) {
    if (connection->isClosed()) continue;
    if (host != nullptr && !connection->myRequest.peer().sameHost(*host)) continue;
    ++held;
    if (oldest == nullptr && stillArriving(*connection)) oldest = connection.get();
  }
  if (held < limit) return true;
  if (oldest == nullptr) return false;
  oldest->closeSoon();
  return true;
}

QNTtcpClient* QNThttpServer::createConnection(const QNTsockAddr& peer) {
  if (!peer.isLocalHost() && !makeRoom(&peer)) return nullptr;
  if (!makeRoom(nullptr)) return nullptr;
  auto* connection = new QNThttpSC(*this, peer, *log_);
  addConnection(connection);
  armIdleTimer();
  return connection;
}

void QNThttpServer::addConnection(QNThttpSC* connection) {
  if (connection != nullptr) connections_.emplace_back(connection);
}

namespace {

// The connection taken out of connections, still alive; null when it is not there.
std::unique_ptr<QNThttpSC> unlink(std::vector<std::unique_ptr<QNThttpSC>>& connections,
                                  QNThttpSC* connection) {
  auto it = std::find_if(
      connections.begin(), connections.end(),
      [connection](const std::unique_ptr<QNThttpSC>& held) { return held.get() == connection; });
  if (it == connections.end()) return nullptr;
  std::unique_ptr<QNThttpSC> taken = std::move(*it);
  connections.erase(it);
  return taken;
}

}  // namespace

void QNThttpServer::removeConnection(QNThttpSC* connection) {
  // Called from the connection's destructor: it is being deleted already.
  (void)unlink(connections_, connection).release();
}

// Matching on the port alone could hand a response to another client that happens to
// use the same port from another address.
QNThttpSC* QNThttpServer::findConnection(const QNTsockAddr& peer) const {
  for (const auto& connection : connections_) {
    if (connection->myRequest.peer().compare(peer) == 0) return connection.get();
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
  connection->detachFromServer();
  // Released at the next idle check: the request must outlive the running getResponse.
  detached_.push_back(unlink(connections_, connection));
  armIdleTimer();
  return true;
}

int64_t QNThttpServer::checkInterval() const {
  int64_t interval = kMaxCheckIntervalUs;
  for (int64_t limit : {idleTimeoutUs_, headDeadlineUs_, bodyIdleUs_}) {
    if (limit > 0) interval = std::min(interval, std::max<int64_t>(limit / 4, 1));
  }
  return interval;
}

// A request that is complete (waiting for its answer or being answered) only has the
// idle time-out.
bool QNThttpServer::expired(const QNThttpSC& connection, int64_t now) const {
  const int state = connection.myRequest.state();
  if (state == QNThttpRequest::kReadingHeader && headDeadlineUs_ > 0 &&
      now - connection.accepted() >= headDeadlineUs_)
    return true;
  if (state == QNThttpRequest::kReceivingBody && bodyIdleUs_ > 0 &&
      now - connection.lastActivity() >= bodyIdleUs_)
    return true;
  return idleTimeoutUs_ > 0 && now - connection.lastActivity() >= idleTimeoutUs_;
}

void QNThttpServer::armIdleTimer() {
  QNTselFDSET* loop = selectLoop();
  if (loop == nullptr || idleTimer_.isActive()) return;
  loop->addTim(&idleTimer_, loop->now() + checkInterval());
}

int64_t QNThttpServer::checkIdle(int64_t now) {
  detached_.clear();
  // Taken out first: a closing connection unlinks itself, which must not happen while
  // the list is being walked.
  std::vector<std::unique_ptr<QNThttpSC>> idle;
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (expired(**it, now)) {
      idle.push_back(std::move(*it));
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
  idle.clear();
  return connections_.empty() ? 0 : now + checkInterval();
}
