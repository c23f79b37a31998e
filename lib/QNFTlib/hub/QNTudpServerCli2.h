// A client of QNTudpServer2: relays messages addressed to a client type when its
// server relays, hands the others to the server, and deletes itself when removed. Not
// for the hub's clients.
#pragma once

#include "QNFTlib/hub/QNTudpServerCli.h"

class QNTudpServer2;

class QNTudpServerCli2 : public QNTudpServerCli {
 public:
  QNTudpServerCli2(QNTudpServer2& server, bool relay) : server2_(server), relay_(relay) {}

 protected:
  int onMessage(QNTudpcommMsg& msg) override;
  void onRemoved(int code, bool deleteMe) override;

 private:
  QNTudpServer2& server2_;
  bool relay_;
};
