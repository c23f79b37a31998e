// One accepted TCP connection on the select loop: a receiver that hands what arrives
// to the subclass, and a transmitter that drains a queue of transmit items while the
// socket takes data. It deletes itself (on the loop's thread) once the peer closed or
// a receive failed, so its owner must unlink it in the subclass's destructor.
// Not a connecting client: connections come from QNTtcpServer's accept.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/net/QNTtcpSocket.h"
#include "QNFTlib/net/QNTtcpXmtDataBase.h"
#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselXmt.h"

class QNTselFDSET;
class QNTtcpServer;

class QNTtcpClient : public QNTselRcv, public QNTselXmt {
 public:
  // One receive takes at most this many bytes; a NUL follows them in the buffer.
  static constexpr int kReceiveChunk = 1999;

  QNTtcpClient() = default;
  ~QNTtcpClient() override;

  bool onReceive(int64_t now) override;
  bool onTransmit(int64_t now) override;
  // Called once the server has registered the connection.
  virtual void onAccepted() {}
  virtual void readAvailable(QNTtcpSocket& socket);
  // count bytes, followed by a NUL that is not counted.
  virtual void onData(const char* bytes, int count) = 0;
  // True when the socket would block with data left, false once the queue is empty.
  virtual bool sendQueued();

  void enableTransmit();
  // Takes ownership of item (null is ignored) and starts sending at once.
  void enqueue(QNTtcpXmtDataBase* item);
  // 1 sent completely, 0 the socket would block first, a negative send result.
  // The item stays the caller's.
  int sendQueue(QNTtcpXmtDataBase& item);
  int sendRaw(const void* bytes, int count);
  // Deletes the queued items; with all false the first one (perhaps half sent) stays.
  void clearQueue(bool all);

  QNTtcpSocket& socket() { return socket_; }
  QNTselFDSET* selectLoop() const { return loop_; }
  bool isClosed() const { return closed_; }
  int queuedCount() const { return queue_.count(); }

 protected:
  void markClosed() { closed_ = true; }

 private:
  friend class QNTtcpServer;

  QNTtcpXmtDataBase* firstItem();
  void dropFirstItem();

  QNTlist2<QNTtcpXmtDataBase*> queue_;
  QNTselFDSET* loop_ = nullptr;
  QNTtcpSocket socket_;
  bool closed_ = false;
};
