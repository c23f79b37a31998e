// The core's server as the call manager's host: sends go to the admitted clients of
// the server, log lines to the hub's log. Holds no state of its own.
#pragma once

#include "CallHost.h"

class MyServer;

class MyCallHost : public CallHost {
 public:
  explicit MyCallHost(MyServer& server) : server_(server) {}

  void sendToType(int type, QNTudpcommMsg& msg) override;
  void sendToAll(QNTudpcommMsg& msg) override;
  void logLine(const QNTastrc& text, int level) override;
  MyVarstore& varstore() override;
  const BuddyList& phonebook() override;

 private:
  MyServer& server_;
};
