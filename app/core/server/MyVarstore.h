// The hub's store of the system variables, as far as routing and login need it: the
// set that storage sends at start, kept by id, handed on to the other clients and
// answered to requests for all variables. Until storage has sent its set, updates from
// every other process and requests are ignored. Not the validating store with its
// per-variable checks: values are kept as they arrive.
#pragma once

#include <memory>
#include <vector>

#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/sysvar/QNTsvarManager.h"

class QNTudpcommMsg;

class MyVarstore : private QNTsvarManager {
 public:
  static constexpr int32_t kPasswd = 0;
  static constexpr int32_t kDevName = 2;
  static constexpr int32_t kStreamIfc = 28;
  // The streaming interface before storage's first set: Ethernet.
  static constexpr int64_t kStreamIfcInitial = 0;

  MyVarstore();
  bool isLoaded() const { return loaded_; }
  // The items of a message 15 (cursor behind the code): true when they were taken and
  // are to be passed on; storage's first set marks the store loaded.
  bool applyUpdate(QNTudpcommMsg& msg, bool fromStorage);
  // Appends every variable's item.
  void encodeAllItems(QNTudpcommMsg& msg) { encodeAll(msg); }
  // The items of the ids read from request.
  void encodeRequestedItems(QNTudpcommMsg& request, QNTudpcommMsg& reply) { encodeRequested(request, reply); }
  // The unit password (variable 0), empty until storage has sent it.
  QNTastr password();
  // A number variable's value, or dflt when there is none.
  int64_t number(int32_t id, int64_t dflt);
  // Stores the device name the directory server assigned and writes the update
  // {15, item of DEVNAME} into msg.
  void applyNewName(const QNTastr& name, QNTudpcommMsg& msg);

 private:
  int onUnknownVariable(int32_t id, QNTudpcommMsg& message) override;
  std::unique_ptr<QNTsvarBase> makeVariable(int32_t id, uint32_t type);

  std::vector<std::unique_ptr<QNTsvarBase>> variables_;
  bool loaded_ = false;
};
