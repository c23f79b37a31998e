// The updater's status web server on its own thread and select loop, with the stop
// receiver on the same loop. For now it holds the port and closes every connection it
// accepts; the loop ends when the stop token arrives from the local host.
#pragma once

#include <cstdint>

#include "QNFTlib/net/QNTtcpServer.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/thread/QNTpthreadBase.h"
#include "renewer/update/QNTselTerminator.h"

class QNTvknSwState;

class QNTvknSwWebthread : public QNTtcpServer, public QNTpthreadBase {
 public:
  // unitName may be null (shown as "?"); neither text nor the list is owned.
  QNTvknSwWebthread(const char* unitName, const char* productName, QNTvknSwState* steps);
  // A thread that still runs is cancelled and waited for first.
  ~QNTvknSwWebthread() override;

  // Listens (modes of QNTtcpSocket::listenPort) and opens the terminator on the
  // thread's loop: 0, -5697 when the port cannot be listened on, or the terminator's code.
  [[nodiscard]] int start(uint16_t port, int backlog, int mode);
  // Starts the thread: the thread library's result.
  int run() { return QNTpthreadBase::run(); }

  QNTtcpClient* createConnection(const QNTsockAddr& peer) override;
  QNTselTerminator& terminator() { return terminator_; }
  // What the status page shows: the unit ("?" when none), the product and the steps.
  const char* unitName() const { return unitName_ != nullptr ? unitName_ : "?"; }
  const char* productName() const { return productName_; }
  QNTvknSwState* steps() const { return steps_; }
  // Connections accepted (and closed) so far.
  int accepted() const { return accepted_; }

 protected:
  void body() override;

 private:
  const char* unitName_;
  const char* productName_;
  QNTvknSwState* steps_;
  QNTselFDSET loop_;
  QNTselTerminator terminator_{-1, true};
  int accepted_ = 0;
};
