// One process attached to the hub: its client type, whether it has to log in first
// (every client that is not on the loopback address), and its route for messages:
// relayed to a type or a connection, or handed to the hub's dispatcher. A client that
// still has to log in does not hold its type. Not the dispatcher itself: see MyServer.
#pragma once

#include <cstdint>

#include "Debuglog.h"
#include "QNFTlib/hub/QNTudpServerCli.h"

class IPClogger;
class MyServer;

class MyClient : public QNTudpServerCli {
 public:
  static constexpr uint32_t kNoLogin = 0;
  static constexpr uint32_t kMustLogin = 1;
  static constexpr uint32_t kLoggedIn = 2;

  // admittedAt: the hub's clock at the connect.
  MyClient(MyServer& hub, int type, bool mustLogin, IPClogger& log, int64_t admittedAt = 0);

  int type() const { return type_; }
  uint32_t loginState() const { return loginState_; }
  int64_t admittedAt() const { return admittedAt_; }
  bool holdsType() const override { return loginState_ != kMustLogin; }

  // Message 15 from this client (cursor behind the code): applied to the hub's store,
  // then passed on unchanged or, when a check corrected a value, sent back corrected
  // to every client. Refused before storage's first set unless this is storage.
  void procSysvarUpdate(QNTudpcommMsg& msg);
  // The client's latest debug lines (message 49).
  Debuglog& debugLines() { return debugLines_; }

 protected:
  int onMessage(QNTudpcommMsg& msg) override;
  void onRemoved(int code, bool deleteMe) override;

 private:
  void login(QNTudpcommMsg& msg);
  void relay(QNTudpcommMsg& msg, int16_t destination);

  MyServer& hub_;
  int32_t type_;
  uint32_t loginState_;
  IPClogger& log_;
  int64_t admittedAt_;
  Debuglog debugLines_;
};
