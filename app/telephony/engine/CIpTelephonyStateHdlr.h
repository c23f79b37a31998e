// The call-state handler: the call engine as its host (the process frame) sees it.
// The frame constructs it with the process's log link, runs init() once the core
// link stands, passes every core message on as an event or a received datagram, and
// drives its time through nextWait() and timeout(). The handler reports through the
// three host operations, which the host implements.
//
// This is the frame-facing interface; the call states, the directory clients and the
// event members are added behind it. Until then events are logged on the log link and
// not acted on, no wait is pending, and no datagram is taken.
#pragma once

#include <cstdint>

#include "app/telephony/engine/HostNotification.h"
#include "app/telephony/engine/TelephonyLoggerClient.h"

class CIpTelephonyStateHdlr {
 public:
  static constexpr const char* kLogHost = "127.0.0.1";
  static constexpr uint32_t kFirstLogWaitMs = 5000;
  static constexpr uint32_t kRetryLogWaitMs = 250;
  static constexpr int kNotHandled = -1;

  // Sets the log link up and connects it to the call-control log server.
  explicit CIpTelephonyStateHdlr(TelephonyLoggerClient& logLink);
  virtual ~CIpTelephonyStateHdlr();
  CIpTelephonyStateHdlr(const CIpTelephonyStateHdlr&) = delete;
  CIpTelephonyStateHdlr& operator=(const CIpTelephonyStateHdlr&) = delete;

  // Host operations.
  virtual int notifyHost(const HostNotification& notification) = 0;
  virtual int sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                               uint16_t localPort) = 0;
  virtual int sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) = 0;

  // Once, after the core link stands.
  virtual int init();
  // One event of the frame with its data (may be null with length 0); the result is
  // not used by the frame.
  virtual int Event(int event, const void* data, int length);
  // Microseconds until the earliest pending wait, -1 when nothing waits.
  virtual int32_t nextWait();
  // The periodic processing when a wait expired.
  virtual int timeout();
  // A received RVCP datagram: -1 when no call state takes it.
  virtual int onPeerMessage(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                            uint16_t localPort);
  // A datagram for the directory clients: -1 when none takes it.
  virtual int onServerMessage(const uint8_t* data, int length);

  bool logConnected() const { return logConnected_ != 0; }
  TelephonyLoggerClient& logLink() { return logLink_; }

 protected:
  // Connects the log link again after a failed start (short wait).
  void reconnectLog();

  TelephonyLoggerClient& logLink_;
  uint8_t logConnected_ = 0;
};
