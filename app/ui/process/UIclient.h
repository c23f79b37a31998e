// The user interface's end of the core link (client type UI): every message the core
// sends to the front panel is read here and handed to the system model, the front
// panel, the desktop's windows or the popup, or logged; after each message the
// variables the handling queued go back to the core at once. It also sends the notices
// and the ring melody that the messages call for. Not the windows' senders: those are
// the system model's. Single-threaded: a receiver of the process's select loop.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselRcv.h"
#include "app/common/HubClient.h"

class IPClogger;
class QNTudpcommMsg;
class R7desktop;
class UIfrontpanel;

class UIclient : public HubClient, public QNTselRcv {
 public:
  // The ring melody for the hardware process on an incoming call.
  static constexpr const char* kRingMelody = "A3-3A3-3A3";

  explicit UIclient(IPClogger* logger);

  // Keeps the front panel and takes its desktop.
  void attach(UIfrontpanel* panel);
  // One datagram from the core; always stays registered.
  bool onReceive(int64_t now) override;
  // One message, the cursor behind its code: the handler of the code, then the queued
  // variables to the core. now: the arrival time in microseconds.
  void handle(uint32_t code, QNTudpcommMsg& message, int64_t now);
  // The core closed the link: the process's loop ends.
  bool closed() const { return serverClosed(); }

 private:
  void sendNote(const char* text);
  void onNames(uint32_t code, QNTudpcommMsg& message, int64_t now);
  void onVariables(QNTudpcommMsg& message);
  void onBuddyList(QNTudpcommMsg& message);
  void onQuality(QNTudpcommMsg& message, int values, int64_t now);
  void onModeStatus(QNTudpcommMsg& message, bool second);
  void onInterfaces(QNTudpcommMsg& message);
  void onCall(QNTudpcommMsg& message);
  void onConnected(uint32_t info, uint32_t protocol);
  void onIdle(uint32_t info, int32_t previous);
  void onIncoming(const QNTastr& caller);
  void onNotice(QNTudpcommMsg& message);
  void onUnregistered(QNTudpcommMsg& message);
  void onWifiScan(QNTudpcommMsg& message);
  void onVersions(QNTudpcommMsg& message);
  void onParport(QNTudpcommMsg& message);
  void onAddBuddy(QNTudpcommMsg& message);
  void onClearHistory();
  void onSerialDevice(QNTudpcommMsg& message);
  void onAesInfo(QNTudpcommMsg& message);
  void onWord(uint32_t code, QNTudpcommMsg& message);

  R7desktop* desktop_ = nullptr;
  UIfrontpanel* panel_ = nullptr;
  IPClogger* logger_;
};
