// The configuration store's link to the hub: a core-link client of type Storage that
// the select loop calls when its socket is readable, and that hands each message from
// the hub to the store. Each wake-up drains what the socket holds, so a burst of
// updates is read as fast as the hub sends it; the store's follow-up work (the live
// network files) comes once after the drain. A gap in the hub's packet numbers (a
// datagram the socket dropped) makes the store ask the hub for its variables and
// phonebook again. Not the store's logic: MyStore does the work.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselRcv.h"
#include "app/common/HubClient.h"
#include "app/common/SharedNames.h"

class MyStore;

class TAVIXclient : public HubClient, public QNTselRcv {
 public:
  // The receive buffer asked for: some seconds of a fast burst of small updates.
  static constexpr int kReceiveBufferBytes = 8 << 20;
  // Datagrams read per wake-up at most, so the loop's timers still run in a flood.
  static constexpr int kDrainLimit = 1000;

  TAVIXclient() : HubClient(QNNclientType::kStorage) {}
  ~TAVIXclient() override = default;

  // Also gives the connected socket its larger receive buffer (once).
  void setStore(MyStore* store);
  bool onReceive(int64_t now) override;
  // One message from the hub, cursor at its code.
  void handle(QNTudpcommMsg& message);
  // The hub announced its close, or a stop signal came: the loop ends.
  bool terminated() const { return serverClosed() || stopped_; }
  // Ends the loop as the hub's termination packet does (a stop signal).
  void stop() { stopped_ = true; }
  // The receive buffer the socket got, in bytes (0 before a store was set).
  int receiveBufferBytes() const { return receiveBuffer_; }

 private:
  void enlargeReceiveBuffer();
  void checkForGap();

  bool stopped_ = false;
  MyStore* store_ = nullptr;
  int receiveBuffer_ = 0;
  uint32_t lostSeen_ = 0;
};
