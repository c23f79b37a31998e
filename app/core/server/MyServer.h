// The hub object of the core process: the core-link server on port 7999 with the
// hub's admission rules (local clients by their type at the connect; remote ones hold
// no type until they log in, at most kMaxPendingLogins of them wait for their login at
// a time and each gets kLoginWindowUs for it), the dispatcher of the messages addressed
// to the hub, the store of the system variables with the checks bound to it, the master
// phonebook, the call manager's host side, the greeting of newly attached clients, the
// notices, the five-second supervision pass (MySupervision.cpp), the board watchdog
// (BoardWatchdog), and the ends of the process family: the diagnostic dump and the
// update start (MyDiagnostics.cpp). Driven by the process's select loop (receiver and timer). Not
// thread-safe: the core is single-threaded. Sends to a client drop their result ((void)): a client
// that cannot be reached is found and dropped by the supervision pass.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "BoardWatchdog.h"
#include "MyVarstore.h"
#include "QNFTlib/hub/QNTudpServer.h"
#include "QNFTlib/print/QNTastrs.h"
#include "QNFTlib/select/QNTselRcv.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNTmsgBuffer.h"
#include "app/common/BuddyList.h"
#include "app/common/HubClient.h"
#include "app/common/MyLoginGuard.h"

class IPClogger;
class MyClient;

class MyServer : public QNTudpServer, public QNTselRcv, public QNTselTim {
 public:
  static constexpr int kPort = QNNhub::kPort;
  static constexpr int64_t kTimerPeriodUs = 5'000'000;
  static constexpr int64_t kDeadLimitUs = 10'000'000;
  // The age at which a keep-alive counts as unanswered for good: the limit plus half a
  // pass, so that the pass that meets the limit within the timer's jitter is never the
  // one that kills, and a silent client always goes at the third pass.
  static constexpr int64_t kDeadCheckUs = kDeadLimitUs + kTimerPeriodUs / 2;
  static constexpr int kNoticeLimit = 20;
  // Datagrams handled per readiness of the socket before the loop's timers get a turn.
  static constexpr int kDatagramsPerPass = 64;
  static constexpr int kMaxPendingLogins = 8;
  static constexpr int64_t kLoginWindowUs = 5'000'000;

  static constexpr int64_t kRebootDelayUs = 30'000'000;
  static constexpr int64_t kBootLogMoveDelayUs = 10'000'000;
  static constexpr int64_t kSipSilenceUs = 30'000'000;
  static constexpr uint32_t kInitialUpdateMode = 7;
  // The configuration folder on flash, where the diagnostic dump goes.
  static constexpr const char* kConfigFolder = "/flash/conf/";

  // The event mask of a core log level: 9, 13 or 15.
  static uint32_t eventMaskFor(int coreLogLevel);

  MyServer(uint32_t eventMask, IPClogger& log);
  ~MyServer() override;

  bool onReceive(int64_t now) override;
  int64_t onTimer(int64_t now) override;

  // A data message for the hub (cursor at the payload's start).
  void dispatch(MyClient& from, QNTudpcommMsg& msg);
  // A correct password, and the client's type free for it: the client then holds it.
  bool checkLogin(MyClient& client, const char* offered, int length);
  // The greeting of a client that may take part: at attachment, or after its login.
  void greet(QNTudpServerCli& client);
  // A client that has yet to log in receives nothing but the answers to its logins.
  static bool isAdmitted(const QNTudpServerCli& client);
  void forwardToOthers(const QNTudpServerCli* sender, QNTudpcommMsg& msg, bool skipSender);
  void sendNotice(const QNTastr& text, bool keep, uint32_t code);

  // One line of the hub's log at the level (for that line only).
  void logLine(const QNTastrc& text, int level = 1);

  // SIGTERM or SIGINT: the shutdown of a request by message 1.
  void onShutdownSignal(int signalNumber);

  // The exit then neither disables the board watchdog nor writes the CPLD's exit value.
  void leaveWatchdogArmed();

  uint32_t presentTypes() const { return presentTypes_; }

  // The system variables (messages 15, 16, 17).
  MyVarstore& varstore() { return varstore_; }
  // Applies the items of msg to the store: 0, kCorrected or the decode's error, which
  // is logged and printed.
  int decodeVariables(QNTudpcommMsg& msg, const QNTsvarManager::Applied& applied);
  void sendAllVariables(QNTudpServerCli& to);
  void sendRequestedVariables(QNTudpServerCli& to, QNTudpcommMsg& request);
  // The checks bound to the validated variables: each returns the value to store.
  uint32_t validateSipPort(uint32_t value);
  int32_t validateListenPort(int32_t value);
  int32_t validateHttpPort(int32_t value);
  uint32_t validatePushPort(uint32_t value);
  QNTastr validateRvcpName(const QNTastrc& text);
  // Keeps the redial setting for the call manager; the value stays as it is.
  uint32_t onRedialSetting(uint32_t value);
  // The AUTOREDIAL value last set (0 until storage's first set).
  uint32_t redialSetting() const { return redialSetting_; }

  // The master phonebook (messages 25, 26, 97).
  const BuddyList& phonebook() const { return phonebook_; }
  void sendTelephonyBuddyList();
  const QNTmsgBuffer& notices() const { return notices_; }

  // Has the diagnostic files written (names by fatalDeath), then shuts the server down.
  void dumpDiagnostics();
  bool fatalDeath() const { return fatalDeath_; }
  uint32_t updateMode() const { return updateMode_; }

 protected:
  QNTudpServerCli* createClient(int clientType, const QNTsockAddr& sender) override;
  void onServerEvent(int event, QNTudpServerCli* client, QNTudpcommMsg* msg, int value) override;
  void onClientAttached(QNTudpServerCli* client, int state) override;

 private:
  bool handle(MyClient& from, QNTudpcommMsg& msg, uint32_t code);
  // Marks the type as seen: false when a client of it (not a shell) was there before.
  bool claimType(int type);
  int pendingLogins() const;
  void dropOverdueLogins(int64_t now);
  bool handleCall(MyClient& from, QNTudpcommMsg& msg, uint32_t code);
  static bool isEssential(int type);
  void startWatchdog();
  void feedWatchdog(int64_t now);
  void onShutdownRequest(MyClient& from);
  void onDeadClient(QNTudpServerCli& dead, int64_t now);
  void requestReboot();
  void watchSipRegistration(int64_t now);
  void onSystemUpdate(QNTudpcommMsg& msg);
  void onUpdateMode(QNTudpcommMsg& msg);
  QNTudpServerCli* lowestOfType(int type) const;
  void sendClientStats(MyClient& to);
  void bindValidators();
  void logChange(const char* label, const QNTastrc& oldValue, const QNTastrc& newValue);
  void logRejected(const char* label, const QNTastrc& oldValue);
  bool isRequestPremature();
  void onBuddyList(MyClient& from, QNTudpcommMsg& msg);
  void sendBuddyList(QNTudpServerCli& to);
  void onServerError(QNTudpcommMsg& msg);
  void onDnsList(MyClient& from, QNTudpcommMsg& msg);
  void onTrafficReport(QNTudpcommMsg& msg);
  void onGroupCreated(QNTudpcommMsg& msg);
  void onStartupData(MyClient& from, QNTudpcommMsg& msg);
  void onSipRegStatus(MyClient& from, QNTudpcommMsg& msg);
  void onInterfaceEvent(MyClient& from, QNTudpcommMsg& msg);
  void onNewName(MyClient& from, QNTudpcommMsg& msg);
  void onIfcStatus(MyClient& from, QNTudpcommMsg& msg);
  void sendPresence(QNTudpServerCli& attached);
  void sendCallStatus(QNTudpServerCli& to);
  const char* typeName(const QNTudpServerCli* client);

  QNTastrs eventText_;
  uint32_t eventMask_;
  MyVarstore varstore_;
  uint32_t redialSetting_ = 0;
  uint32_t presentTypes_ = 1;
  BuddyList phonebook_;
  // The clock of the datagram being handled, for the clients it admits.
  int64_t now_ = 0;
  QNTmsgBuffer notices_{kNoticeLimit};
  int64_t rebootAt_ = 0;
  bool fatalDeath_ = false;
  uint32_t updateMode_ = kInitialUpdateMode;
  IPClogger& log_;
  int64_t bootLogMoveAt_ = 0;
  int64_t sipRegisteredAt_ = 0;
  BoardWatchdog watchdog_{[this](const QNTastrc& text) { logLine(text); }};
  MyLoginGuard loginGuard_;
};
