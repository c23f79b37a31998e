// The configuration store's link to the hub: a core-link client of type Storage that
// the select loop calls when its socket is readable, and that hands each message from
// the hub to the store. Not the store's logic: MyStore does the work.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselRcv.h"
#include "app/common/HubClient.h"
#include "app/common/SharedNames.h"

class MyStore;

class TAVIXclient : public HubClient, public QNTselRcv {
 public:
  TAVIXclient() : HubClient(QNNclientType::kStorage) {}
  ~TAVIXclient() override = default;

  void setStore(MyStore* store) { store_ = store; }
  bool onReceive(int64_t now) override;
  // One message from the hub, cursor at its code.
  void handle(QNTudpcommMsg& message);

 private:
  MyStore* store_ = nullptr;
};
