// The throw-away client through which the hub answers a refused connect: it has a
// socket towards the refused sender and is never entered in the client table. Not for
// anything else.
#pragma once

#include "QNFTlib/hub/QNTudpServerCli.h"

class ServerCliDummy : public QNTudpServerCli {
 public:
  // Sends the refusal {slot 0, type 0, sequence 0, source 0, 0xFFFF} with slot -1.
  int sendRefusal(const QNTsockAddr& sender, QNTudpcommMsg& msg);

 protected:
  int onMessage(QNTudpcommMsg&) override { return 0; }
  void onRemoved(int, bool) override {}
};
