// The relaying variant of the core-link server: its clients' messages for a client
// type are passed straight to the first client of that type, everything else goes to
// the server's own handler. Not used by the hub, which relays by its own rules; for
// small servers that only need admission and a message handler.
#pragma once

#include "QNFTlib/hub/QNTudpServer.h"

class QNTudpServerCli2;

class QNTudpServer2 : public QNTudpServer {
 public:
  explicit QNTudpServer2(bool relay) : relay_(relay) {}
  bool relays() const { return relay_; }

 protected:
  virtual bool acceptClient(int clientType, const QNTsockAddr& sender);
  virtual int onMessage(QNTudpServerCli2& client, QNTudpcommMsg& msg) = 0;
  QNTudpServerCli* createClient(int clientType, const QNTsockAddr& sender) override;

 private:
  friend class QNTudpServerCli2;
  bool relay_;
};
