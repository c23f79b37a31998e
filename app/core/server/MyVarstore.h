// The hub's master copy of the unit's settings: one variable for each of the 91 ids of
// the shared variable table, with the type letter the table gives it, known by id
// alone. Six of them are validated variables whose checks the server binds (device
// name, push, listen, SIP and HTTP ports, redial setting). An item of an id outside
// the table is skipped, never added. Also keeps whether storage has sent its first
// set. Not the routing of updates and requests: see MyClient and MyServer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/QNTpvarSlong.h"
#include "QNFTlib/sysvar/QNTpvarString.h"
#include "QNFTlib/sysvar/QNTpvarUlong.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"
#include "app/common/SysvarTable.h"

class QNTudpcommMsg;

class MyVarstore : public QNTsvarManager {
 public:
  // The streaming interface before storage's first set: Ethernet.
  static constexpr int64_t kStreamIfcInitial = 0;

  MyVarstore();
  ~MyVarstore() override;

  // True from the end of the first update from storage for the life of the process.
  bool initialSetReceived() const { return initialSetReceived_; }
  void setInitialSetReceived() { initialSetReceived_ = true; }

  // The validated variables, for the server to bind its checks to.
  QNTpvarString& devName() { return *devName_; }
  QNTpvarUlong& pushPort() { return *pushPort_; }
  QNTpvarSlong& listenPort() { return *listenPort_; }
  QNTpvarUlong& sipPort() { return *sipPort_; }
  QNTpvarUlong& autoRedial() { return *autoRedial_; }
  QNTpvarSlong& httpPort() { return *httpPort_; }

  // The unit password (variable 0).
  QNTastr password();
  // A number variable's value, or dflt when the id holds no number.
  int64_t number(int32_t id, int64_t dflt);
  // Sets the device name the directory server assigned through its check and writes
  // {15, item of DEVNAME with its stored value} into msg.
  void applyNewName(const QNTastrc& name, QNTudpcommMsg& msg);

 private:
  template <class V>
  V* addValidated(int32_t id);

  std::vector<std::unique_ptr<QNTsvarBase>> variables_;
  QNTpvarString* devName_ = nullptr;
  QNTpvarUlong* pushPort_ = nullptr;
  QNTpvarSlong* listenPort_ = nullptr;
  QNTpvarUlong* sipPort_ = nullptr;
  QNTpvarUlong* autoRedial_ = nullptr;
  QNTpvarSlong* httpPort_ = nullptr;
  bool initialSetReceived_ = false;
};
