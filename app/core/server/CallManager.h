// The hub's owner of "the call": turns the users' call commands (message 39) and the
// panic-dial inputs (message 114) into connect and disconnect requests for telephony
// (RVCP, RVCPD, RTP push) or the SIP agent, translates their reports into the one call
// status broadcast to every process, plays the connect and disconnect melodies, answers
// incoming calls when set, redials lost calls, ends calls after the configured time and
// calls the targets of the last established call again after a restart. One object per
// core, driven by the hub's select loop; not thread-safe. Not the call engine: the calls
// themselves are carried by telephony and the SIP agent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CallHost.h"
#include "QNFTlib/containers/QNTcompare3.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/select/QNTselTimAgent.h"
#include "QNFTlib/select/QNTselTimCli.h"
#include "QNFTlib/strings/QNTastr.h"
#include "app/common/Buddy.h"
#include "app/common/CallStatus.h"

class QNTselFDSET;

// Orders push targets for the sorted insert.
class CompPcall : public QNTcompare3<Buddy> {
 public:
  int compare(const Buddy& a, const Buddy& b) const override { return Buddy::compare(a, b); }
};

class CallManager : public QNTselTimAgent {
 public:
  using Clock = std::function<int64_t()>;

  // Commands of message 39.
  static constexpr uint32_t kCmdCall = 0;
  static constexpr uint32_t kCmdAccept = 1;
  static constexpr uint32_t kCmdReject = 2;
  static constexpr uint32_t kCmdDisconnect = 3;

  // Start-up conditions of notifyStartup.
  static constexpr int kStreamingUp = 0;
  static constexpr int kSipRegistered = 1;
  static constexpr int kDirectoryRegistered = 2;

  static constexpr int kMaxTargets = 5;
  static constexpr int64_t kRedialDelayUs = 12'000'000;
  static constexpr int64_t kStartupRedialDelayUs = 1'000'000;
  // A redial after a busy waits longer by this step times a nibble of the unit's own
  // address (see crossingDelayUs).
  static constexpr int64_t kCrossingStepUs = 300'000;
  static constexpr const char* kTargetFile = "/flash/conf/established";
  static constexpr const char* kAutodiscFile = "/flash/conf/autodisc";
  static constexpr const char* kMelodyConnected = "A5E5";
  static constexpr const char* kMelodyEnded = "c5a5";

  // The clock gives the "now" of connect times and deadlines (the select loop's).
  CallManager(CallHost& host, Clock clock);
  ~CallManager() override;
  CallManager(const CallManager&) = delete;
  CallManager& operator=(const CallManager&) = delete;

  // Adds both timers, stopped.
  void registerTimers(QNTselFDSET& loop);

  // Message 39 with the read position after the code.
  void onCommand(QNTudpcommMsg& msg);
  void call(const Buddy& b);
  void disconnect();
  // Message 114 from hardware: u32 panic input.
  void onPanicDial(QNTudpcommMsg& msg);

  void setRedialCount(int32_t setting);
  void loadTargets();
  bool addTarget(const Buddy& b, bool save);
  void clearTargets();
  void applyCodecValues(const int32_t values[5]);

  void sendStatus(uint32_t cause, const QNTastrc& info);
  void buildStatus(QNTudpcommMsg& message, uint32_t cause, const QNTastrc& info) const;
  void playMelody(const char* text);

  void onRing(QNTudpcommMsg& msg);
  void onRvcpStatus(QNTudpcommMsg& msg);
  void onSipStatus(QNTudpcommMsg& msg);
  void checkRedial(uint32_t cause);
  // The unit's own address on the streaming interface (host order), as the network
  // keeper reports it.
  void setOwnAddress(uint32_t address) { ownAddress_ = address; }
  // How much longer the redial after a busy of the failed attempt waits: two units
  // whose redials call each other at the same moment both end busy, and would again
  // at every attempt with the same wait. The low nibble of the address's last byte
  // after an odd attempt, the high one after an even attempt, times kCrossingStepUs:
  // two units whose addresses differ in the last byte part within two attempts.
  int64_t crossingDelayUs(int32_t attempt) const;
  int64_t onTimer(QNTselTimCli* timer, uint64_t now) override;
  void startAutoDisconnect();
  void notifyStartup(int condition);
  void onPushStop();
  void onDataTimeout();
  bool isAutoAnswer();

  uint32_t kind() const { return kind_; }
  uint32_t state() const { return state_; }
  const QNTastr& info() const { return info_; }
  bool incoming() const { return incoming_; }
  const std::vector<Buddy>& targets() const { return targets_; }
  int64_t connectTime() const { return connectTime_; }
  int32_t redialAttempts() const { return redialAttempts_; }
  int32_t redialBudget() const { return redialBudget_; }
  const Buddy& peer() const { return peer_; }
  bool startupDone() const { return startupDone_; }
  bool codecSaved() const { return savedCodec_[0] >= 0; }
  QNTselTimCli& redialTimer() { return redialTimer_; }
  QNTselTimCli& autodiscTimer() { return autodiscTimer_; }

 private:
  void logLine(const QNTastrc& text, int level = 1);
  void sendToType(int type);
  void sendCode(int type, uint32_t code);
  void sendSipCommand(uint32_t command);
  void restoreCodec();
  void saveTargets();
  void toIdle(uint32_t cause, const QNTastrc& info);
  static bool takesTarget(const std::vector<Buddy>& targets, const Buddy& b);
  static void insertTarget(std::vector<Buddy>& targets, const Buddy& b);

  CallHost& host_;
  Clock clock_;
  uint32_t kind_ = BuddyProtocol::kNone;
  uint32_t state_ = QNNcallState::kIdle;
  QNTastr info_;
  bool incoming_ = false;
  std::vector<Buddy> targets_;
  std::string targetFile_;
  bool startupDone_ = false;
  int64_t connectTime_ = 0;
  QNTudpcommMsg msg_;
  int32_t redialAttempts_ = -1;
  int32_t redialBudget_ = -1;
  uint32_t ownAddress_ = 0;
  Buddy peer_;
  QNTselTimCli redialTimer_;
  int32_t savedCodec_[5] = {-1, 0, 0, 0, 0};
  QNTselTimCli autodiscTimer_;
};

// The core's call manager, null until the run function has made it.
extern CallManager* theCallManager;
