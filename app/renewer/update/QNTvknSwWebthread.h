// The updater's status web server on its own thread and select loop, with the stop
// receiver on the same loop: the loop serves pages until the stop token arrives from
// the local host. Built, started and destroyed by the update sequence in the main
// thread.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/thread/QNTpthreadBase.h"
#include "renewer/update/QNTvknSwWebserver.h"

class QNTvknSwWebthread : public QNTvknSwWebserver, public QNTpthreadBase {
 public:
  QNTvknSwWebthread(const char* unitName, const char* productName, QNTvknSwState* steps)
      : QNTvknSwWebserver(unitName, productName, steps) {}
  // A thread that still runs is cancelled and waited for first.
  ~QNTvknSwWebthread() override;

  // Listens (modes of QNTtcpSocket::listenPort) and opens the terminator on the
  // thread's loop: 0, -5697 when the port cannot be listened on, or the terminator's code.
  [[nodiscard]] int start(uint16_t port, int backlog, int mode);
  // Starts the thread: the thread library's result.
  int run() { return QNTpthreadBase::run(); }

 protected:
  void body() override;

 private:
  QNTselFDSET loop_;
};
