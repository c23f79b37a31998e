// One call attempt or connection of the unit: the peer unit, the party of the last
// incoming request, the call state number and its timeout, the datagram being
// processed, the result of the capability check, the channel measurements and the
// server call-log data. The call-state handler owns every call state, keeps them under
// their call keys, hands each received signalling datagram to ProcessMessage (the
// parser, which checks it field by field, matches it to the call and runs one event
// member) and drives the timeouts. No virtual operations, no base class; a new call
// state is a member-wise copy of the handler's default state. Not a transport: every
// datagram and report leaves through the handler's host operations.
//
// Its sources: CIpTelephonyState.cpp (the record, the common steps, the parser),
// CIpTelephonyStateCapability.cpp (the capability exchange and the in-call
// measurements), CIpTelephonyStateDirect.cpp (the direct-call events),
// CIpTelephonyStateMatch.cpp (matching, peer records, the timer, the end of a call, the
// direct-call builders), CIpTelephonyStateServer.cpp (the server-assisted events, push
// mode, the server's call log) and CIpTelephonyStateTimeout.cpp (the timeout step).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/telephony/directory/CIpClientData.h"

class CallHost;
class CIpRvcpMessage;

// The directory-server block of the call states: u32 reserved, u32 server address,
// u32 reserved, u16 lowest port, u16 highest port. In memory only.
struct ServerRecord {
  uint32_t reserved0 = 0;
  uint32_t serverAddress = 0;
  uint32_t reserved1 = 0;
  uint16_t lowestPort = 0;
  uint16_t highestPort = 0;
};

// The call state numbers (the value of CIpTelephonyState::state).
enum CallStateNumber : uint32_t {
  CC_IDLE = 0,
  CC_ACCEPT = 1,
  CC_CONTACT_CSD = 2,
  CC_CONTACT_RSD = 3,
  CC_EXPECT_USER_CSD = 4,
  CC_EXPECT_USER_RSD = 5,
  CC_PREP_CALL_CSD = 6,
  CC_PREP_CALL_RSD = 7,
  CC_PUNCH_CSD = 8,
  CC_PUNCH_RSD = 9,
  CC_RELAY_CSD = 10,
  CC_RELAY_RSD = 11,
  CC_WAIT_RTP_CSD = 12,
  CC_WAIT_RTP_RSD = 13,
  CC_SRV_EXPECT_USER_CSD = 14,
  CC_SRV_EXPECT_USER_RSD = 15,
  CC_SRV_PREP_CALL_CSD = 16,
  CC_SRV_PREP_CALL_RSD = 17,
  CC_SRV_WAIT_RTP_CSD = 18,
  CC_SRV_WAIT_RTP_RSD = 19,
  CC_PUSH = 20,
  CC_FWD_REQUEST_CSD = 21,
  CC_FWD_REQUEST_RSD = 22,
  CC_SUSPEND = 23,
  CC_ACCEPT_CL = 24,
  CC_BYE = 25,
  // Not a state: what the state lookup gives when no call matches.
  CC_INVALID = 26,
};

class CIpTelephonyState {
 public:
  static constexpr uint32_t kStateCount = 27;
  static constexpr int32_t kNoTimeout = -1;
  static constexpr int32_t kNewTimeout = 0x7FFFFFFF;
  static constexpr uint16_t kNewLogFrequency = 0xFFFF;
  static constexpr uint32_t kBufferSize = 1500;
  static constexpr uint32_t kLogRecordSize = 1400;
  static constexpr uint32_t kStateNameSize = 512;
  static constexpr uint32_t kListSize = 512;        // codec lists and format texts
  static constexpr uint32_t kDeviceTypeSize = 256;  // device type and profile
  static constexpr uint32_t kVersionSize = 16;
  static constexpr int kHistogramBands = 11;
  static constexpr int kNotTaken = -1;

  // ---- record and parser ----

  CIpTelephonyState(ServerRecord& serverRecord, const std::vector<CIpClientData>& identities);

  // The name of a state number in the members' log lines ("Idle", "AcceptState", ...;
  // CIpTelephony_<name>::<event>) and in the handler's timeout log ("IDLE", ...,
  // "INVALID"); "INVALID" for any number above 26.
  static const char* logName(uint32_t state);
  static const char* timeoutLogName(uint32_t state);

  // timeout = t, mirrored into peer.timeout (peer valid) or currentClient.timeout
  // (current client known).
  void setTimeout(int32_t t);
  // Timer off, Idle, peer no longer valid.
  void setIdle();
  // Parses a received datagram and runs its event; the event's result, -1 when the
  // datagram was refused or not taken. A taken datagram moves ownPort to receivePort.
  int ProcessMessage(CallHost& handler, const uint8_t* data, int length, uint32_t ip, uint16_t port,
                     uint16_t receivePort);

  // The datagram being processed: its sender, header SSRC and bytes.
  struct ReceivedDatagram {
    uint32_t sourceIp = 0;
    uint16_t sourcePort = 0;
    uint32_t messageSsrc = 0;
    uint8_t receiveBuffer[kBufferSize] = {};
    uint32_t receiveLength = 0;
  };
  // The result of the capability check: the peer can decode what we send, we can decode
  // what it sends.
  struct CapabilityResult {
    uint8_t encoderOk = 0;
    uint8_t decoderOk = 0;
  };
  // The channel estimate and round trip of the in-call measurements.
  struct Measurement {
    uint8_t measureStep = 0;
    uint32_t sendSec1 = 0;
    uint32_t sendUsec1 = 0;
    uint32_t sendSec2 = 0;
    uint32_t sendUsec2 = 0;
    uint32_t receiveSec1 = 0;
    uint32_t receiveUsec1 = 0;
    uint32_t receiveSec2 = 0;
    uint32_t receiveUsec2 = 0;
    float rate = 0;
    float previousRate = 0;
    float rateMean = 0;
    uint32_t measureCount = 0;
    float rateLast = 0;
    uint32_t rateHistogram[kHistogramBands] = {};
    uint32_t dispersion = 0;
    uint32_t previousDispersion = 0;
    uint32_t roundTripSentSec = 0;
    uint32_t roundTripSentUsec = 0;
  };
  // The server's call log: the punch side, how often and what is logged, the record.
  struct ServerCallLog {
    uint8_t punchLocal = 0;
    uint16_t logFrequency = kNewLogFrequency;
    uint32_t logCode = 0;
    uint32_t logLength = 0;
    char logRecord[kLogRecordSize] = {};
  };

  uint8_t serverFallback = 0;
  ReceivedDatagram received;
  uint16_t ownPort = 0;
  CapabilityResult capability;
  std::vector<CIpClientData> ownIdentities;
  CIpClientData peer;
  ServerRecord* forwardTarget = nullptr;  // the handler's serverRecord
  CIpClientData currentClient;
  uint32_t state = CC_IDLE;
  int32_t timeout = kNewTimeout;
  uint32_t lastAlertTime = 0;
  Measurement measure;
  ServerCallLog callLog;
  char stateName[kStateNameSize] = {};

 private:
  // The SSRC check: the header SSRC is the peer's or the current client's.
  bool ssrcAccepted();
  // The temporary record of a direct message: the sender's address and SSRC.
  CIpClientData senderRecord(uint32_t requestId, uint16_t receivePort) const;
  // A new call from the sender (taken in ContactRSD), or the sender matched to the call
  // in progress; false when the sender is a second caller, who gets REJECT "Busy".
  bool takeOrRejectSender(CallHost& handler, uint16_t type, uint32_t requestId, const char* name,
                          const char* group, uint16_t receivePort);
  // One parser per kind of message: read the fields, check, match, run the event.
  int parseAndRun(CallHost& handler, CIpRvcpMessage& message, uint16_t receivePort);
  int parseContactRequest(CallHost& handler, CIpRvcpMessage& message, uint16_t receivePort);
  int parseContactAccept(CallHost& handler, CIpRvcpMessage& message, uint16_t receivePort);
  int parseQuery(CallHost& handler, CIpRvcpMessage& message, uint16_t receivePort);
  int parseReady(CallHost& handler, CIpRvcpMessage& message, uint16_t receivePort);
  int parseCallOrAccept(CallHost& handler, CIpRvcpMessage& message, uint16_t receivePort);
  int parseInCall(CallHost& handler, CIpRvcpMessage& message, uint16_t receivePort);
  int parseSrvContactRequest(CallHost& handler, CIpRvcpMessage& message, uint16_t receivePort);
  int parseSrvQueryOrReady(CallHost& handler, CIpRvcpMessage& message, uint16_t receivePort);
  int parseSrvCall(CallHost& handler, CIpRvcpMessage& message);
  int parseSrvRelay(CallHost& handler, CIpRvcpMessage& message);

 public:
  // ---- matching, peers and builders ----

  // Clears currentClient, then sets address, port and local port (when non-zero), SSRC,
  // request id, name and group (when given), the connection type and callState.
  void setCurrentClient(uint32_t ip, uint16_t port, uint32_t localIp, uint16_t localPort,
                        uint32_t ssrc, uint32_t requestId, const char* name, const char* group,
                        uint32_t connectionType);
  // The same with connection type 2 (direct).
  void setCurrentClient(uint32_t ip, uint16_t port, uint16_t localPort, uint32_t ssrc,
                        uint32_t requestId, const char* name, const char* group);
  // Matches the record against peer and merges it on success: peer.callState (0..24)
  // on a match, 26 on none.
  uint32_t StackGetState(CallHost& handler, const CIpClientData& record, int32_t type);
  uint32_t StackGetState(CallHost& handler, uint32_t ip, uint16_t port, uint16_t receivePort,
                         uint32_t ssrc, uint32_t requestId, int32_t type);
  uint32_t StackGetState(CallHost& handler, uint32_t ip, uint16_t port, uint16_t receivePort,
                         uint32_t ssrc, uint32_t requestId, const char* name, const char* group,
                         uint32_t connectionType, int32_t type);
  // Makes the state take a new call; -1 when the record already matches the call.
  int StackCreateState(CallHost& handler, uint32_t ip, uint16_t port, uint16_t receivePort,
                       uint32_t localIp, uint16_t localPort, uint32_t ssrc, uint32_t requestId,
                       const char* name, const char* group, uint32_t connectionType,
                       uint32_t initialState);
  void createDirectCall(CallHost& handler, uint32_t ip, uint16_t port, uint32_t localIp,
                        uint16_t localPort, uint32_t ssrc, const char* name, const char* group);
  void takeClient();
  void takeConnectedClient(uint32_t ip, uint16_t port);
  bool IsConnectedClient();
  bool checkLateArrival();
  void setSelf(const std::vector<CIpClientData>& identities);
  void setSsrc(CallHost& handler, uint32_t ssrc);
  void setReqId(CallHost& handler, uint32_t requestId);
  void reset();
  void priv_timedout(CallHost& handler);
  // Splits a run of NUL-terminated names into the list (empty names skipped); the
  // number of elements of the list.
  static uint32_t extractCodec(const char* run, uint32_t length, std::vector<std::string>& list);
  int32_t countDown(int32_t elapsedUs);
  int32_t restoreTimeout();
  // The wait that restoreTimeout() would give, leaving the record as it is.
  int32_t pendingWait() const;

  // Builders: each builds one scrambled datagram and sends it.
  void makeContactRequest(CallHost& handler, uint32_t ssrc, uint32_t requestId, uint32_t ip,
                          uint16_t port);
  void makeContactAccept(CallHost& handler, uint32_t ssrc, uint32_t requestId, uint32_t ip,
                         uint16_t port);
  void makeCall(CallHost& handler);
  void makeAlerting(CallHost& handler);
  void makeAccept(CallHost& handler);
  void makeBye(CallHost& handler);
  void makeReject(CallHost& handler, const char* text);
  void rejectBusy(CallHost& handler);
  void FwdReject(CallHost& handler, const char* text);
  void FwdRejectBusy(CallHost& handler, const CIpClientData* record);
  void makeOurDecInfo(CallHost& handler, bool viaServer);
  void sendArbData(CallHost& handler, uint16_t type, bool viaServer);
  void makeStartInfo(CallHost& handler, bool viaServer);
  void makeRoundTrip(CallHost& handler);
  // Notification 5 (start the audio connection; side 1 calling, 0 called), then the
  // connect client is suspended and the panic dial cancelled.
  void makeHostStartConnect(CallHost& handler, uint32_t ip, uint16_t port, uint32_t side);
  // Notification 14: the peer's name, group, address and port.
  void alertUser(CallHost& handler);
  // A record with every field 0 (the defaults of a new record cleared).
  static CIpClientData zeroRecord();
  // The first own identity (a new record when there is none).
  const CIpClientData& ownIdentity() const;
  // Scramble and send: to the peer or the current client from ownPort, or to the
  // directory server in use.
  void sendToPeer(CallHost& handler, CIpRvcpMessage& message);
  void sendToCurrent(CallHost& handler, CIpRvcpMessage& message);
  int sendToServer(CallHost& handler, CIpRvcpMessage& message);

 private:
  // The parts of a party that the lookup and the take-over of a call fill into a record.
  struct Party {
    uint32_t ip;
    uint16_t port;
    uint16_t receivePort;
    uint32_t localIp;
    uint16_t localPort;
    uint32_t ssrc;
    uint32_t requestId;
    const char* name;   // null: left as it is
    const char* group;  // null: left as it is
    uint32_t connectionType;
  };
  static void fillRecord(CIpClientData& record, const Party& party);
  bool matchesPeer(const CIpClientData& record, uint32_t directorySsrc);
  void mergeIntoPeer(const CIpClientData& record, int32_t type);
  static const char* formatText(CallHost& handler);
  static void addHostData(CallHost& handler, CIpRvcpMessage& message, uint16_t tag);

 public:
  // ---- capability exchange and measurements ----

  // A codec list (SL, RL) holds at most this many bytes.
  static constexpr uint32_t kCodecListLimit = 128;

  // The user's call to a unit reached directly, or through the directory server.
  int onUserQuery(CallHost& handler);
  int onFwdUserQuery(CallHost& handler);
  // QUERY received, and its common answer: READY (1), or the rejections (-1).
  int onQuery(CallHost& handler);
  int onInQuery(CallHost& handler);
  int onReady(CallHost& handler);
  // SRV_QUERY received, and its common answer: FWD_READY (1), or the rejections (-1).
  int onFwdQuery(CallHost& handler);
  int answerFwdQuery(CallHost& handler);
  int onFwdReady(CallHost& handler);
  // 1 when the datagram in receiveBuffer names a common encoder (SL) and a common decoder
  // (RL) with the unit's codec texts; sets capability.encoderOk and decoderOk.
  uint32_t CheckCodecsOK(CallHost& handler);
  // Writes the unit's codec names (each with its NUL, no name twice, at most
  // kCodecListLimit bytes) into buffer; their length.
  uint32_t addCodecList(CallHost& handler, char* buffer);
  // QUERY to the peer, READY to the current client, FWD_QUERY and FWD_READY to the
  // directory server.
  void makeQuery(CallHost& handler);
  void makeReady(CallHost& handler);
  void FwdQuery(CallHost& handler);
  void FwdReady(CallHost& handler);
  // A repeated request of the capability exchange: counts the repeat, sends the step's
  // message again (send) and re-arms the one-second wait; 0.
  int repeatStep(CallHost& handler, void (CIpTelephonyState::*send)(CallHost&));
  int onContactAccept(CallHost& handler);
  int onRoundTrip(CallHost& handler);
  int onRoundTripReflect(CallHost& handler);
  int onMeasureChannel(CallHost& handler);
  // The measurement values of a call that becomes connected (states 1 and 24).
  void resetMeasurement();
  // now - sent in microseconds, both as seconds * 1000000 + microseconds, modulo 2^32.
  static uint32_t roundTripMicros(uint32_t nowSeconds, uint32_t nowMicros, uint32_t sentSeconds,
                                  uint32_t sentMicros);

  // Helpers of the members above.
  void addPeerCapabilities(CallHost& handler, CIpRvcpMessage& m, bool withProfile);
  void addServerCapabilities(CallHost& handler, CIpRvcpMessage& m, const CIpClientData& party,
                             const char* list, uint32_t length);
  // REJECT (or FWD_REJECT) "Encoder not ok" and/or "Decoder not ok" by the flags, which
  // are cleared afterwards; then the called side goes idle, the calling side reports the
  // mismatch. -1.
  int rejectIncompatible(CallHost& handler, bool forwarded, bool called);
  int takeFwdQuery(CallHost& handler);
  void estimateChannel(CallHost& handler);

 public:
  // ---- direct calls ----

  int onContactRequest(CallHost& handler);
  int onCall(CallHost& handler);
  int onAlerting(CallHost& handler);
  int onAccept(CallHost& handler);
  int onReject(CallHost& handler, uint32_t cause, const char* text);
  int onBye(CallHost& handler);
  int onDecInfo(CallHost& handler);
  int remoteConnectStartInfo(CallHost& handler);
  int onRemoteRS232Data(CallHost& handler, uint16_t type);
  // Logs the peer's codec format and hands it to the host (notification 44).
  void readCodecFromMessage(CallHost& handler, const char* format, uint32_t length, uint32_t ip,
                            uint16_t port);

  // Waits armed by the direct events, and the side of the audio connection.
  static constexpr int32_t kOneSecond = 1'000'000;
  static constexpr int32_t kHalfSecond = 500'000;
  static constexpr uint32_t kCallingSide = 1;
  static constexpr uint32_t kCalledSide = 0;
  // peer.relayMode.
  static constexpr uint32_t kRelayModeAwaitRequest = 0;
  static constexpr uint32_t kRelayModeRequested = 1;
  static constexpr uint32_t kRelayModeMedia = 2;
  static constexpr uint32_t kRelayModeCancelSent = 3;
  static constexpr uint32_t kRelayModeCancelled = 4;

  // The host's events: the first media packet from ip:port, the user's accept, hang-up
  // and break (stop without signalling), a start from received contact data.
  int onRTP(CallHost& handler, uint32_t ip, uint16_t port);
  int onUserAccept(CallHost& handler);
  int onUserBye(CallHost& handler);
  int onBreak(CallHost& handler);
  int onUserContactAccept(CallHost& handler);
  // Idle to Suspended and back; 1, or -1 in any other state.
  int suspend();
  int resume();
  // Copies the peer when the state holds one (0), else -1.
  int getPeer(CIpClientData& destination) const;
  // In-call data from the host (the handler's hostData): DEC_INFO, RS232_DATA or
  // RS232_BIN, CONNECT_START_INFO, ROUND_TRIP. Data that one datagram cannot carry is
  // refused whole (-1).
  int sendOurDecInfo(CallHost& handler);
  int onOwnRS232Data(CallHost& handler, uint16_t type);
  int sendStartInfo(CallHost& handler);
  int sendRoundTrip(CallHost& handler);
  // The connection status of a received rejection: 14 for a text starting "Busy" or
  // cause 0, 15 for cause 1 or 2, else 13.
  static uint32_t rejectStatus(uint32_t cause, const char* text);
  // The end of a rejected call: timers off, the audio stopped when it was started,
  // the status of the rejection, idle. 0.
  int endRejected(CallHost& handler, uint32_t cause, const char* text);
  // Notification 6: stop the audio connection to ip:port, or to the peer.
  void stopMedia(CallHost& handler, uint32_t ip, uint16_t port);
  void stopMediaForPeer(CallHost& handler);

 private:
  // state and peer.callState.
  void enterState(uint32_t next);
  // peer.callState 0, then idle.
  void goIdle();
  void clearCurrentClient();
  // CONTACT_ACCEPT (current SSRC and request id) to the current client's public
  // address at its public and at its local port.
  void contactAcceptTwice(CallHost& handler);
  void enterConnected();
  // The audio connection was started: the waits for media, connected, relayed.
  bool mediaStarted() const;
  bool connectedForData() const;
  int srvWaitContactRequest(CallHost& handler);
  int expectUserCall(CallHost& handler);
  // The block field tag of receiveBuffer to the host as the notification; -1 missing.
  int readBlockToHost(CallHost& handler, uint16_t tag, int32_t notification, uint32_t maximum,
                      uint32_t& length);
  bool hostDataFits(CallHost& handler, const char* builder) const;

 public:
  // ---- timeouts ----

  int onTimeout(CallHost& handler);
  int onTimedout(CallHost& handler);

 private:
  // The give-up sequences: the set-up failed; the same with the server's timeout
  // report; the direct attempt handed to the server; the set-up failed after the
  // audio was started; the call dropped with its current client.
  void failCall(CallHost& handler);
  void failCallViaServer(CallHost& handler);
  void retryViaServer(CallHost& handler);
  void failMedia(CallHost& handler);
  void clearCall();
  // CONTACT_REQUEST (own SSRC) to the peer's public address at its public and local port.
  void contactRequestPair(CallHost& handler);
  int contactCsdStep(CallHost& handler);
  int contactRsdStep(CallHost& handler);
  // The state's datagram again, with its log line, and the wait of 1 s.
  void sendAgain(CallHost& handler, uint32_t shownLimit);
  int expectUserStep(CallHost& handler);
  int prepCallStep(CallHost& handler);
  int relayCsdStep(CallHost& handler);
  int relayRsdStep(CallHost& handler);
  void relayCancelledStep(CallHost& handler, const char* line);
  int waitMediaStep(CallHost& handler);
  int fwdRequestCsdStep(CallHost& handler);
  int byeSentStep(CallHost& handler);

 public:
  // ---- server-assisted calls ----

  int onFwdRequest(CallHost& handler);
  int onFwdCall(CallHost& handler);
  int onFwdAlerting(CallHost& handler);
  int onFwdAccept(CallHost& handler);
  int onFwdReject(CallHost& handler, uint32_t cause, const char* text);
  int onSrvRelayRequest(CallHost& handler, const CIpClientData& record);
  int onSrvRelayRequestOK(CallHost& handler, const CIpClientData& record);
  int onSrvRelayRequestError(CallHost& handler);
  int onSrvRelayCancel(CallHost& handler);
  int onSrvRelayCancelOK(CallHost& handler);
  int onSrvRelayCancelError(CallHost& handler);
  int onSrvFwdRequestError(CallHost& handler);
  int CallLogHandling();
  int SetLogMessage(CallHost& handler, const uint8_t* data, uint32_t length, uint32_t code);
  // The server's call-log record: BEGIN_CALL_LOG (states 1 and 24, a named peer), then
  // WRITE_CALL_LOG with the pending record at the server's log frequency.
  int BeginCallLog(CallHost& handler);
  int WriteServerLog(CallHost& handler, uint32_t code, const char* data, uint32_t length);

  // Forwarded contact request (calling unit) and its error.
  int onUserFwdRequest(CallHost& handler);
  // The user accepts a call through the server (SrvExpectUserRSD); the user hangs up a
  // relayed call (RelayCSD, RelayRSD).
  int onSrvUserAccept(CallHost& handler);
  int onRelayUserBye(CallHost& handler);

  // Push mode: start towards a named address, remove the push client by name and group
  // (prefixes) or by address, stop, the user's answer to an incoming push.
  int onUserPush(CallHost& handler, const char* name, const char* group, uint32_t ip,
                 uint16_t port);
  int onUserPush(CallHost& handler, const char* name, const char* group);
  int onUserPush(CallHost& handler, uint32_t ip, uint16_t port);
  int onPushRemove(CallHost& handler);
  int onAllowPushRequest(CallHost& handler);
  int onPushDeny(CallHost& handler);

  // Hole punching: the start in PunchCSD / PunchRSD (CONTACT_REQUESTs or CONTACT_ACCEPTs
  // to the predicted ports), one port-search step, the undo of merged ports, the turn
  // of the calling unit to the relay, and the 50-ms punch step of the timeout.
  int onStartPunchCSD(CallHost& handler);
  int onStartPunch(CallHost& handler);
  void portSearch();
  void portReset();
  int startRelay(CallHost& handler, int32_t timeoutUs, bool resetPorts);
  int onPunchTimedout(CallHost& handler);

  // Unit-to-server builders (header SSRC the directory SSRC). FWD_CALL, FWD_ALERTING and
  // FWD_ACCEPT go to forwardTarget, the others to the directory server with port 0.
  int FwdContactRequest(CallHost& handler, const CIpClientData& record);
  int FWDCALL(CallHost& handler);
  int FwdAlerting(CallHost& handler);
  int FwdAccept(CallHost& handler);
  int RelayRequest(CallHost& handler);
  int FwdRelayRequestOK(CallHost& handler);
  int RelayCancel(CallHost& handler);
  int RelayCancelOK(CallHost& handler);

 private:
  uint32_t ownSsrc() const;
  // To forwardTarget at lowest + (highest - lowest) / divisor.
  int sendToForwardTarget(CallHost& handler, CIpRvcpMessage& message, int divisor);
  void addCodecFormat(CallHost& handler, CIpRvcpMessage& message);
  // The peer's group (under groupTag) and name, the request id, the own public address.
  void addForwardFields(CIpRvcpMessage& message, uint16_t groupTag, uint32_t requestId);
  int buildFwdAnswer(CallHost& handler, uint16_t type, bool withFormat, int divisor);
  int buildPeerRequest(CallHost& handler, uint16_t type);
  int buildPeerAnswer(CallHost& handler, uint16_t type);
  void fwdRequestStep(CallHost& handler);
  int srvExpectUserCall(CallHost& handler);
  void punchSetup();
  int startPunch(CallHost& handler, bool calling);
  void punchDatagram(CallHost& handler, bool calling, uint32_t ssrc, uint32_t ip, uint16_t port);
};
