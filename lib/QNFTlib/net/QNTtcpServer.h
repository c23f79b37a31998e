// A listening TCP socket on the select loop: accepts each pending peer, asks the
// subclass for a connection object and registers it with the same loop. When the
// process or the system is out of descriptors it stops accepting for kAcceptPauseUs
// rather than spin on a peer it cannot take. Not a connection itself (see
// QNTtcpClient) and not thread-safe: the server, its loop and its connections belong
// to one thread.
#pragma once

#include <cstdint>

#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/net/QNTtcpSocket.h"
#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselTim.h"

class QNTselFDSET;
class QNTtcpClient;

class QNTtcpServer : public QNTselRcv {
 public:
  // Status codes handed to status(); the errors are those of QNTnetErrors.h.
  static constexpr int kStatusConnected = 1;
  static constexpr int kStatusRefused = 2;
  static constexpr int kStatusDisconnect = 3;
  // At most this many peers are accepted in one pass, so a flood of connects cannot
  // keep the loop from its other work.
  static constexpr int kAcceptsPerPass = 64;
  static constexpr int64_t kAcceptPauseUs = 100'000;

  QNTtcpServer() = default;
  ~QNTtcpServer() override;

  // Listens (modes of QNTtcpSocket::listenPort) and registers with loop: 0, or
  // kTcpCannotListen with errno of the failed call; the earlier listening socket is
  // closed then, no socket stays open and the server is off its loop.
  [[nodiscard]] int start(uint16_t port, QNTselFDSET& loop, int backlog, int mode);
  // 0 when not started, else the result of closing the listening socket.
  int stop();

  bool onReceive(int64_t now) override;
  // A new connection object for the peer (owned by itself once registered), or null
  // to refuse the peer.
  virtual QNTtcpClient* createConnection(const QNTsockAddr& peer) = 0;
  virtual void status(int code, QNTtcpClient* connection);

  static const char* statusText(int code);

  int port() const { return port_; }
  QNTselFDSET* selectLoop() const { return loop_; }
  const QNTtcpSocket& listeningSocket() const { return socket_; }
  bool isAcceptPaused() const { return resume_.isActive(); }

 private:
  enum class Accept { accepted, none, outOfDescriptors };

  class ResumeTimer : public QNTselTim {
   public:
    explicit ResumeTimer(QNTtcpServer& server) : server_(server) {}
    int64_t onTimer(int64_t now) override;

   private:
    QNTtcpServer& server_;
  };

  Accept acceptOne(bool first);
  void adopt(QNTtcpClient* connection, QNTtcpSocket& accepted);
  bool pauseAccepting(int64_t now);

  ResumeTimer resume_{*this};
  QNTtcpSocket socket_;
  QNTselFDSET* loop_ = nullptr;
  int32_t port_ = 0;
};
