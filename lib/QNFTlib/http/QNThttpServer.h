// The HTTP/1.0 server of the library: a TCP server on the select loop whose connections
// parse one request each, ask the application (getResponse, getPostTarget) and send the
// answer. A request's head must arrive within a deadline of the connection and a body
// must keep arriving; any connection idle too long is closed. One host holds at most
// its share of the connections (the local host is not counted), and a new peer beyond
// a limit takes the place of the oldest connection whose request is still arriving.
// Not an application: derive from it; authentication is the application's decision.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "QNFTlib/http/QNThttpLimits.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/net/QNTtcpServer.h"
#include "QNFTlib/select/QNTselTim.h"

class QNThttpPostBase;
class QNThttpRequest;
class QNThttpResponse;
class QNThttpSC;
class QNTprint;
class QNTtcpSocket;

class QNThttpServer : public QNTtcpServer {
 public:
  static constexpr int64_t kDefaultIdleTimeoutUs = 60'000'000;
  static constexpr int kDefaultMaxConnections = 64;
  static constexpr int64_t kDefaultHeadDeadlineUs = 10'000'000;
  static constexpr int64_t kDefaultBodyIdleUs = 10'000'000;
  // The listen backlog of the web process's server: handshakes beyond it are retried by
  // the peer after a second.
  static constexpr int kBacklog = 128;

  QNThttpServer();
  ~QNThttpServer() override;

  QNTtcpClient* createConnection(const QNTsockAddr& peer) override;
  // The response to a complete request (owned by the connection from now), or null to
  // answer later with sendResponse.
  virtual QNThttpResponse* getResponse(QNThttpRequest& request) = 0;
  // The target of the POST part whose header is complete (owned by the request); null
  // fails the request.
  virtual QNThttpPostBase* getPostTarget(QNThttpRequest& request) = 0;
  // A stream that receives every byte of a new connection (Authorization values
  // masked); owned by the connection. Default: none.
  virtual std::FILE* openRequestLog() { return nullptr; }

  // The parser build of the connections made from now on (QNThttpLimits::web() until
  // set); limits must outlive the server.
  void setLimits(const QNThttpLimits& limits) { limits_ = &limits; }
  const QNThttpLimits& limits() const { return *limits_; }
  // Null selects the discarding printer; returns the printer now used.
  QNTprint* setLog(QNTprint* log);
  // A connection without a received or sent byte for this long is closed; 0 or less
  // never closes one. Takes effect at the next check.
  void setIdleTimeout(int64_t timeoutUs) { idleTimeoutUs_ = timeoutUs; }
  // A request whose head is not complete this long after the connection was accepted
  // is closed; 0 or less: no deadline.
  void setHeadDeadline(int64_t deadlineUs) { headDeadlineUs_ = deadlineUs; }
  // A body that receives no byte for this long is closed; 0 or less: only the idle
  // time-out.
  void setBodyIdle(int64_t idleUs) { bodyIdleUs_ = idleUs; }
  // At most this many connections at once (at least 1), and at most a quarter of them
  // (at least 1) from one host other than the local one. A peer beyond a limit closes
  // the oldest connection of the same scope whose request is still arriving; when there
  // is none (every request complete and waiting or being answered), the peer finds its
  // own connection closed at once.
  void setMaxConnections(int n) { maxConnections_ = n < 1 ? 1 : n; }
  int maxConnections() const { return maxConnections_; }
  int maxPerHost() const { return maxConnections_ / 4 < 1 ? 1 : maxConnections_ / 4; }

  // The connection whose peer has the same family, address and port.
  QNThttpSC* findConnection(const QNTsockAddr& peer) const;
  bool hasConnection(const QNTsockAddr& peer) const { return findConnection(peer) != nullptr; }
  // 0, or kNoData, kNoConnection, kConnectionBusy (the response stays the caller's).
  [[nodiscard]] int sendResponse(const QNTsockAddr& peer, QNThttpResponse* response);
  // The socket of the peer's connection moves into socket; the connection gets no
  // more events.
  bool takeConnection(const QNTsockAddr& peer, QNTtcpSocket& socket);
  // The server owns connection from now.
  void addConnection(QNThttpSC* connection);
  // Unlinks a connection that is going (it deletes itself once its peer closed); the
  // server no longer owns it and does not delete it.
  void removeConnection(QNThttpSC* connection);
  int connectionCount() const { return static_cast<int>(connections_.size()); }

 private:
  class IdleTimer : public QNTselTim {
   public:
    explicit IdleTimer(QNThttpServer& server) : server_(server) {}
    int64_t onTimer(int64_t now) override { return server_.checkIdle(now); }

   private:
    QNThttpServer& server_;
  };

  int64_t checkIdle(int64_t now);
  int64_t checkInterval() const;
  bool expired(const QNThttpSC& connection, int64_t now) const;
  // Makes room for a new peer: false when the limit is reached with nothing to close.
  bool makeRoom(const QNTsockAddr* host);
  void armIdleTimer();

  QNTprint* log_;
  // Owned; a connection that ends by itself unlinks itself through removeConnection.
  std::vector<std::unique_ptr<QNThttpSC>> connections_;
  std::vector<std::unique_ptr<QNThttpSC>> detached_;
  int64_t idleTimeoutUs_ = kDefaultIdleTimeoutUs;
  int maxConnections_ = kDefaultMaxConnections;
  int64_t headDeadlineUs_ = kDefaultHeadDeadlineUs;
  int64_t bodyIdleUs_ = kDefaultBodyIdleUs;
  const QNThttpLimits* limits_ = &QNThttpLimits::web();
  IdleTimer idleTimer_;
};
