// The call-state handler: the call engine as its host (the process frame) sees it.
// The frame constructs it with the process's log link, runs init() once the core
// link stands, passes every core message on as an event or a received datagram, and
// drives its time through nextWait() and timeout(). The handler owns the call states
// (one per call key; the default state at the all-zero key lives as long as the
// handler), the directory clients and the panic-dial timer, and it is the only place
// where received datagrams enter the call engine. It reports through the three host
// operations, which the host implements; it owns no socket for calls.
//
// Its sources: CIpTelephonyStateHdlr.cpp (construction, host helpers, the routing of
// received datagrams), CIpTelephonyStateHdlrEvents.cpp (the event entry and its
// stages, the connect paths, the waits and the timeouts) and
// CIpTelephonyStateHdlrClients.cpp (the directory clients, the SSRC, the directory data).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CTimer.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/calls/CallHost.h"
#include "app/telephony/directory/CIpClientData.h"
#include "app/telephony/directory/DirectoryData.h"
#include "app/telephony/directory/DirectoryHost.h"
#include "app/telephony/directory/HostNotification.h"
#include "app/telephony/handler/CallKey.h"

class CIpRvcpMessage;
class EventData;
class CIpServComm_StatusClient;
class CIpServComm_ConnectClient;
class CIpServComm_GroupClient;
class CIpServComm_LocationClient;
class CIpServComm_NatDetect;

// The handler's connect modes (CIpTelephonyStateHdlr::mode).
enum ConnectMode : int32_t {
  kModeDisabled = 0,
  kModeIdle = 1,
  kModeNameAgain = 2,
  kModePushToName = 3,
  kModeByName = 4,
  kModeDirect = 5,
  kModeConnectedByUnit = 6,
  kModeConnectedFromIdle = 7,
  kModeByNameMulti = 8,
  kModeDirectMulti = 9,
  kModeServerBlocked = 10,
};

class CIpTelephonyStateHdlr : public CallHost {
 public:
  static constexpr const char* kLogHost = "127.0.0.1";
  static constexpr uint32_t kFirstLogWaitMs = 5000;
  static constexpr int kNotHandled = -1;
  static constexpr int kCallInfoCount = 7;
  static constexpr uint32_t kDefaultPanicAttempts = 7;

  // Sets the log link up and connects it to the call-control log server.
  explicit CIpTelephonyStateHdlr(TelephonyLoggerClient& logLink);
  virtual ~CIpTelephonyStateHdlr();
  CIpTelephonyStateHdlr(const CIpTelephonyStateHdlr&) = delete;
  CIpTelephonyStateHdlr& operator=(const CIpTelephonyStateHdlr&) = delete;

  // Host operations.
  int notifyHost(const HostNotification& notification) override = 0;
  int sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                       uint16_t localPort) override = 0;
  int sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) override = 0;
  using DirectoryHost::notify;

  bool logConnected() const { return logConnected_ != 0; }
  TelephonyLoggerClient& logLink() override { return logLink_; }

  // ---- routing ----

  // A received datagram from ip:port on the unit's localPort: -1 when it is not for a
  // call state.
  virtual int onPeerMessage(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                            uint16_t localPort);
  // A datagram for the directory clients, with the source it came from.
  virtual int onServerMessage(const uint8_t* data, int length, uint32_t ip, uint16_t port);

  // A call state for a new call under {block, port, ssrc, requestId}, made current; -1
  // when a call besides the default state exists.
  int createKey(const AddressBlock* block, uint16_t port, uint32_t ssrc, uint32_t requestId);
  // The same for the block {address}.
  int createKey(uint32_t address, uint16_t port, uint32_t ssrc, uint32_t requestId);
  // 0 and current when two or more states exist and the key is there; else -1.
  int selectKey(const CallKey& key);
  // Moves a state to a new key and makes it current; -1 when the old key is missing or
  // the new one exists.
  int rekey(const CallKey& oldKey, const CallKey& newKey);
  // The call state of a received datagram made current: 0, or -1 for none.
  int findState(CIpRvcpMessage& message, AddressBlock& block, uint16_t port);
  // Re-keys the current state after a datagram changed it.
  int updateKey(CIpRvcpMessage& message, AddressBlock& block, uint16_t port);
  // Deletes the idle call states (never the default one).
  void purgeIdleStates();
  // The state under currentKey (null only before init).
  CIpTelephonyState* currentState();
  // The default call state at the zero key (null only before init).
  CIpTelephonyState* defaultState();
  size_t stateCount() const { return states.size(); }
  // The key dump line of a key.
  void dumpKey(const CallKey& key);
  // Logs the current call state's name.
  void logStateName();

  void setSelf(const std::vector<CIpClientData>& identities) override;
  void removeSelf(const CIpClientData& record);
  void addSelf(const CIpClientData& record);
  void setCallInfo(const uint32_t values[kCallInfoCount]);
  DirectoryData& directoryData() override { return directory; }

 private:
  // Reads and sets the fields in the tests.
  friend class CIpTelephonyStateHdlrTestReader;

  // The directory data of this handler and its clients (made before the clients and
  // outliving them).
  DirectoryData directory;
  uint32_t ssrc = 0;
  CallKey currentKey;
  uint32_t connectIndex = 0;
  std::map<CallKey, std::unique_ptr<CIpTelephonyState>> states;
  std::vector<CIpServComm_StatusClient*> statusClients{nullptr};
  std::vector<CIpServComm_ConnectClient*> connectClients{nullptr};
  std::vector<CIpServComm_GroupClient*> groupClients{nullptr};
  std::vector<CIpServComm_LocationClient*> locationClients{nullptr};
  std::vector<CIpServComm_NatDetect*> natDetectors{nullptr};
  uint32_t now = 0;
  uint32_t lastUpdate = 0;
  // The monotonic microseconds of the last update: the waits are counted down by the
  // time that really passed, never by whole seconds of the seconds counter.
  uint64_t lastUpdateUs = 0;
  int32_t blockStart = 0;
  int32_t wait = 0;
  int32_t reserved[3] = {-1, -1, -1};
  uint32_t callInfo[kCallInfoCount] = {};
  char regName[kTextSize] = {};
  char regGroup[kTextSize] = {};
  char regPassword[kTextSize] = {};
  uint32_t regStatus = 0;
  uint32_t regPublish = 0;
  uint8_t regSteal = 0;
  uint8_t postponeRegister = 0;
  ServerRecord serverRecord;
  uint8_t natStartPending = 0;
  uint8_t initDone = 0;
  int32_t mode = kModeDisabled;
  uint8_t serverAvailable = 0;
  uint32_t reRegisterCount = 0;
  uint8_t panicArmed = 0;
  uint8_t callMade = 0;
  uint32_t panicAttempts = 0;
  CTimer panicTimer;
  struct PanicTimerArg {
    CIpTelephonyStateHdlr* handler;
    CIpTelephonyStateHdlr* host;
  } panicTimerArg{this, this};
  CIpClientData panicPeer;
  uint32_t panicAttemptsAllowed = 0;

  // The parts of a received datagram that routing reads: type, header SSRC (S), RQ (R,
  // 0 when missing).
  struct ReceivedHeader {
    uint16_t type = 0;
    uint32_t ssrc = 0;
    uint32_t request = 0;
    bool hasRequest = false;
  };
  static ReceivedHeader readHeader(CIpRvcpMessage& message);
  // The peer path after the source check: find the state, process, re-key.
  int routePeerMessage(CIpRvcpMessage& message, const uint8_t* data, int length, uint32_t ip,
                       uint16_t port, uint16_t localPort);
  int dispatchPeer(CIpTelephonyState& state, const ReceivedHeader& header, const uint8_t* data,
                   int length, uint32_t ip, uint16_t port, uint16_t localPort);
  static bool routedToServerPath(uint16_t type);
  int routeServerMessage(CIpRvcpMessage& message, const uint8_t* data, int length);
  int onUnknownReply(CIpRvcpMessage& message, int length);
  int onRegisterOk(CIpRvcpMessage& message, const uint8_t* data, int length);
  uint32_t currentPeerSsrc();
  // The block is {relayIp of the current call's peer} or {serverAddress}.
  bool isRelayOrServerBlock(const AddressBlock& block);
  int rekeyToRelay(AddressBlock& block, uint16_t port, uint32_t ssrc, uint32_t request);
  // Server-type messages come only from a directory server, the current call's relay
  // or, for the NAT detector's replies, its test addresses; the rest is dropped.
  bool acceptServerSource(uint16_t type, uint32_t ip, uint16_t port);
  bool fromDirectoryServer(uint32_t ip) const;
  bool fromCallRelay(uint32_t ip);
  bool fromNatTestAddress(uint32_t ip) const;

  // Set while a call state processes a datagram: no state is deleted under it.
  uint8_t processingDatagram_ = 0;
  // Connection statuses reported that put the host's call to idle.
  uint32_t endsReported_ = 0;

 public:
  // ---- events, connect paths, timeouts and status ----

  // Once, after the core link stands.
  virtual int init();
  // One event of the frame with its data (may be null with length 0); the result is
  // not used by the frame.
  virtual int Event(int event, const void* data, int length);
  // The same event with its data already in a reader (the core link's table reads each
  // message once into one); event is one of HdlrEvent's numbers.
  virtual int handleEvent(int event, EventData& in);
  // Microseconds until the earliest pending wait, -1 when nothing waits.
  virtual int32_t nextWait();
  // The periodic processing when a wait expired.
  virtual int timeout();
  // Brings the waits up to date (start of Event, the two datagram paths and nextWait).
  void updateElapsed();
  // The next-wait computation (purge, count-down, the earliest wait); stores wait.
  int32_t computeWait();

  int connectionStatus(uint32_t status) override;
  // Told once until the registration state (the status client's registered flag)
  // changes.
  int reportRegisterRequired() override;
  int queryFailed() override;
  int callSetupFailed() override;
  uint32_t connectFailed() override;
  uint32_t connectClientTimedout() override;
  void makeConnectTimeoutErrorMessage() override;
  void reportPeerRejected(uint32_t reason, uint32_t value1, uint32_t value2);
  void suspendConnectClient() override;
  void resumeConnectClient() override;
  uint32_t cancelPanicDial() override;
  // The connect operations the connect client chooses from (virtual so that a test can
  // watch the choice).
  int connectIp(const char* name, const char* group, uint32_t address, uint16_t port,
                uint32_t localAddress, uint16_t localPort) override;
  uint32_t send_fwd_request(const CIpClientData& contact) override;
  int connect_by_server(const char* name, const char* group, uint32_t address, uint16_t port,
                        uint32_t localAddress, uint16_t localPort, uint32_t ssrc) override;
  int receivedContactData(const char* name, const char* group, uint32_t address,
                          uint16_t port) override;
  static constexpr int32_t kLogRetrySeconds = 5;

  // A second form with the reason and two values (each stored only when non-zero).
  void makeConnectTimeoutErrorMessage(uint32_t reason, uint32_t value1, uint32_t value2);
  // The idle return of a disconnect: mode 1, no call made, connect client resumed and
  // reset, panic dial disarmed, connection status 0 unless a call's end was reported since
  // endsBefore (endsReported_ then): a second idle report could reach the host after the
  // user's next call had begun, and end it.
  void idleReturn(uint32_t endsBefore);
  // Ends the calls with the given action (hang-up or break) and returns to idle.
  void endAllCalls(void (*end)(CIpTelephonyState&, CallHost&));

  // Connect by name, and the other connect paths.
  int connect(const char* name, const char* group);
  void connect_accept(const CIpClientData& contact);
  int expectContactInfo(const char* name, const char* group);
  int pushToName(const char* name, const char* group);
  // The request id of an outgoing call (eth0, else the public address, else 0), stored
  // in the first own identity and given to the current call state.
  uint32_t outgoingRequestId();
  // While a peer's call to the unit is being set up or goes on, a connect of the unit's
  // own is refused: connection status "reject busy" to the host (as the host answers a
  // second call), the mode back from the own connect, the peer's call kept as it is and
  // its ring given again. True when refused.
  bool refuseConnectWhileCalled();

  // Directory operations.
  int regServer();
  // The registration that regServer postponed, once the mode is idle (1 or 3) again.
  void registerIfPostponed();
  int setOwnStatus(uint8_t status);
  int browse(const char* pattern, const char* group, const char* password, uint32_t index);
  int createGroup(const char* name, const char* password, const char* admin);
  int setGroupPassword(const char* name, const char* password, const char* admin,
                       const char* oldAdmin);
  int renameGroup(const char* name, const char* newName, const char* admin);
  // Starts a NAT detection run (the status client's Status timer asks for one until a
  // detection has finished).
  int startNatDetection() override;
  void setNatDetected() override;
  void setOwnNatType(uint32_t type) override;
  void logServerList() override;
  void clearServerList() override;
  int addServer(const char* address, const char* name) override;

  // The panic-dial timer's callback; the argument is panicTimerArg.
  static void panicDial(void* argument);

  // The clients in use (null when there is none) and the registration flag.
  CIpServComm_StatusClient* statusClient() const;
  CIpServComm_ConnectClient* connectClient() const;
  CIpServComm_GroupClient* groupClient() const;
  CIpServComm_LocationClient* locationClient() const;
  CIpServComm_NatDetect* natDetector() const;
  bool registered() const;

 protected:
  // The eth0 part of the request id; 0 when it cannot be read.
  virtual uint32_t readHardwareRequestId();
  // Ends an event whose data is missing or incomplete: logged, -1.
  virtual int refusedData(int event);

  // Seconds counter of the last log-link attempt.
  int32_t logAttemptAt = 0;

 private:
  // A change of the registration state since the last look lets "Register required" be
  // told again.
  void noteRegistrationState();
  uint8_t registeredSeen_ = 0;
  uint8_t registerRequiredTold_ = 0;
  int stageOne(int event, EventData& in);
  int stageTwo(int event, EventData& in);
  int stageThree(int event, EventData& in);
  // Every call state after the default one.
  void forEachCall(const std::function<void(CIpTelephonyState&)>& action);
  void takeHostData(EventData& in);
  int onOwnAddress(EventData& in);
  int onRegistration(EventData& in);
  int onBuddies(EventData& in);
  int onServerAvailable(EventData& in);
  int onCodecNames(EventData& in);
  int onNetworkChanged(EventData& in);
  int onSuspendResume(EventData& in);
  int onServerList(EventData& in);
  int onDirectConnect(EventData& in);
  int onConnectByName(EventData& in);
  int onFirstMedia(EventData& in);
  int onPushByAddress(EventData& in);
  int onPanicDial(EventData& in);
  int onReset();
  int onBrowse(EventData& in);
  int onCreateGroup(EventData& in);
  int onGroupPassword(EventData& in);
  int onRenameGroup(EventData& in);
  int onGroupList(EventData& in);
  int onPushByName(EventData& in);
  int onPublicAddress(EventData& in);
  void redialPreparation();
  void redial();
  void countDownAll(int32_t elapsed);
  // Whether a call state's wait is used up within that many microseconds.
  bool aStateIsDue(int32_t elapsed) const;
  // lastUpdate and lastUpdateUs are now.
  void markUpdated();
  void retryLogLink();
  // Microseconds until the panic-dial timer fires, at least 1 s.
  int32_t panicWait() const;

 public:
  // ---- directory clients ----

  // The default call state under the zero key and one set of directory clients (rebuild:
  // enter the zero key and a null client entry again first, and fill that entry). 0, or
  // -1 as soon as a client cannot be made (the tables keep what was made).
  int createClients(bool rebuild);
  // Deletes every directory client (destruction).
  void deleteClients();
  // A new SSRC from the system's random source (never 0), stored in ssrc.
  uint32_t newSsrc();
  // ssrc, or a new one when there is none or renew is set.
  uint32_t getSsrc(bool renew);
  // The SSRC that call states put into their messages.
  uint32_t sendSsrc() override;
  // The directory server in use (host order), 0 without a status client.
  uint32_t serverAddress(uint32_t value = 0) override;
  // The unit's own identities (the identity list of the directory data).
  const std::vector<CIpClientData>& ownIdentityList() const;
  // The unit's SSRC at the directory server.
  uint32_t directorySsrcValue() const override;
  // A copy of the unit's template record, from which new peer records are made (the
  // defaults of a new record).
  CIpClientData templateRecord() const override;

 protected:
  // For tests: a handler that does not try the log link (no wait at construction).
  CIpTelephonyStateHdlr(TelephonyLoggerClient& logLink, bool connectLog);

  TelephonyLoggerClient& logLink_;
  uint8_t logConnected_ = 0;
};
