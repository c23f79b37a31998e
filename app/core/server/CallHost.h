// What the call manager needs of the hub around it: sending to the attached clients,
// the hub's log, the variable store and the master phonebook. The core's server
// provides it (MyCallHost); tests put in a stand-in. Not the call logic itself.
#pragma once

#include "QNFTlib/strings/QNTastr.h"

class BuddyList;
class MyVarstore;
class QNTudpcommMsg;

class CallHost {
 public:
  virtual ~CallHost() = default;
  // The message to every admitted client of the process type, in slot order.
  virtual void sendToType(int type, QNTudpcommMsg& msg) = 0;
  // The message to every admitted client, in slot order.
  virtual void sendToAll(QNTudpcommMsg& msg) = 0;
  virtual void logLine(const QNTastrc& text, int level) = 0;
  virtual MyVarstore& varstore() = 0;
  virtual const BuddyList& phonebook() = 0;
};
