// The configuration store's link to the hub: a core-link client of type Storage that
// the select loop calls when its socket is readable, and that hands each message from
// the hub to the store. Not the store's logic: MyStore does the work.
#pragma once

#include <cstdint>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/select/QNTselRcv.h"

class MyStore;

class TAVIXclient : public QNTudpClient, public QNTselRcv {
 public:
  static constexpr int kClientType = 4;
  static constexpr uint16_t kCorePort = 7999;

  TAVIXclient() = default;
  ~TAVIXclient() override = default;

  void setStore(MyStore* store) { store_ = store; }
  bool onReceive(int64_t now) override;
  // One message from the hub, cursor at its code.
  void handle(QNTudpcommMsg& message);
  bool terminated() const { return terminated_; }

 private:
  bool terminated_ = false;
  MyStore* store_ = nullptr;
};
