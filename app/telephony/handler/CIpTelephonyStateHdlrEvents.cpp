// The call-state handler's side towards the host: the event entry with its gates, the
// connect paths, the registration, the panic dial, the bringing up to date of the waits,
// the timeout processing, the choice of the next wait and the connection status.
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/telephony/base/IpText.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/directory/CIpServComm_ConnectClient.h"
#include "app/telephony/directory/CIpServComm_GroupClient.h"
#include "app/telephony/directory/CIpServComm_LocationClient.h"
#include "app/telephony/directory/CIpServComm_NatDetect.h"
#include "app/telephony/directory/CIpServComm_StatusClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "app/telephony/directory/HardwareId.h"
#include "app/telephony/directory/SsrcSource.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"
#include "app/telephony/handler/EventData.h"
#include "app/telephony/handler/HandlerEvents.h"

namespace {

constexpr int32_t kSecondUs = 1000000;
// The timer is given microseconds: 45,000,000 is 45 seconds between two panic dials.
constexpr uint32_t kPanicIntervalUs = 45000000;
constexpr int32_t kNatStepWait = 1000000;
constexpr int32_t kNatTries = 5;
constexpr uint32_t kNatPublicAddressState = 7;
constexpr int32_t kServerBlockSeconds = 10;
constexpr int kBuddyMax = 1024;
constexpr uint32_t kServerListFamily = 2;
// The last position at which an entry of the server list may still begin. Whatever starts at 2048
// or later is left unread.
constexpr size_t kServerListScanEnd = 2047;
constexpr int kCodecNameMax = 63;
constexpr uint16_t kRs232Data = 6005;
constexpr uint16_t kRs232Binary = 6006;

// The most characters kept of an event text (the limits of the texts' fields).
constexpr size_t kTextMax31 = 31;
constexpr size_t kTextMax63 = 63;
constexpr size_t kTextMax255 = 255;
constexpr size_t kTextMax = 2047;

constexpr int32_t kNotifyPrepareConnection = 7;
constexpr int32_t kNotifyPeerRejected = 17;
constexpr int32_t kNotifyReregistered = 34;
constexpr int32_t kNotifyConnectionStatus = 36;

constexpr uint32_t kTimeoutReason = 6;
constexpr int kRejectBlockSize = 128;
// The part of a reject block that is sent: 12 bytes are three 32-bit words, the reason and its two
// values.
constexpr int kRejectReportLength = 12;

bool oneOf(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value) return true;
  return false;
}

bool isStageOne(int e) { return HdlrEvent::inStage(HdlrEvent::kStageOne, e); }
bool isStageTwo(int e) { return HdlrEvent::inStage(HdlrEvent::kStageTwo, e); }
bool isStageThree(int e) { return HdlrEvent::inStage(HdlrEvent::kStageThree, e); }
// Modes in which a new connect does not prepare the audio engine again.
bool isConnecting(int32_t mode) { return oneOf(mode, {2, 4, 5, 6, 8, 9}); }

// The call states of a call that a peer placed with the unit, from its first message on.
bool isIncomingCallState(uint32_t callState) {
  switch (callState) {
    case CC_CONTACT_RSD:
    case CC_EXPECT_USER_RSD:
    case CC_PREP_CALL_RSD:
    case CC_PUNCH_RSD:
    case CC_RELAY_RSD:
    case CC_WAIT_RTP_RSD:
    case CC_SRV_EXPECT_USER_RSD:
    case CC_SRV_PREP_CALL_RSD:
    case CC_SRV_WAIT_RTP_RSD:
    case CC_FWD_REQUEST_RSD: return true;
    default: return false;
  }
}

const char* yesNo(bool value) { return value ? "true" : "false"; }

// A directory client's part of the timeout processing: its wait less the one that ran
// out, its timeout step when nothing is left.
template <class Client>
void stepClientWait(Client* client, int32_t expired, CIpTelephonyStateHdlr* handler) {
  if (client == nullptr) return;
  // A wait of 3000000 with 1000000 run out leaves 2000000, which is stored. A wait of 0 or -1 ends
  // at or below zero as well, so onTimedout runs for such a client too. Nothing is stored in that
  // case: the next wait is the one onTimedout leaves behind.
  const int32_t left = client->wait - expired;
  if (left <= 0)
    client->onTimedout(handler);
  else
    client->wait = left;
}

}  // namespace

uint32_t CIpTelephonyStateHdlr::readHardwareRequestId() { return hardwareRequestId(); }

// The common way out for an event whose data is absent or too short: the handlers return its -1,
// so the log names the event that was refused.
int CIpTelephonyStateHdlr::refusedData(int event) {
  logLink_.printf("CIpTelephonyStateHdlr::Event (%d): data missing\n", event);
  return -1;
}

// ---- accessors of the clients in use ----

CIpServComm_StatusClient* CIpTelephonyStateHdlr::statusClient() const {
  // The accessors give null for an empty table or an empty slot, and their callers test for that
  // before use.
  return statusClients.empty() ? nullptr : statusClients[0];
}
// Unlike the other clients, which are taken from entry 0, the connect client in use is chosen by
// connectIndex. An index past the end of the table gives null.
CIpServComm_ConnectClient* CIpTelephonyStateHdlr::connectClient() const {
  return connectIndex < connectClients.size() ? connectClients[connectIndex] : nullptr;
}
CIpServComm_GroupClient* CIpTelephonyStateHdlr::groupClient() const {
  return groupClients.empty() ? nullptr : groupClients[0];
}
CIpServComm_LocationClient* CIpTelephonyStateHdlr::locationClient() const {
  return locationClients.empty() ? nullptr : locationClients[0];
}
CIpServComm_NatDetect* CIpTelephonyStateHdlr::natDetector() const {
  return natDetectors.empty() ? nullptr : natDetectors[0];
}
bool CIpTelephonyStateHdlr::registered() const {
  const CIpServComm_StatusClient* status = statusClient();
  return status != nullptr && status->registered != 0;
}

// ---- start ----

int CIpTelephonyStateHdlr::init() {
  // The start runs once; a repeated call leaves the clients, the SSRC and the waits as they are.
  if (initDone != 0) return 0;
  postponeRegister = 0;
  panicAttemptsAllowed = kDefaultPanicAttempts;
  ssrc = 0;
  wait = secondsSinceStart();
  markUpdated();
  // Drawn before createClients, which hands ssrc to the constructor of each client. In the other
  // order they would be built with the 0 set above.
  newSsrc();
  createClients(false);
  initDone = 1;
  return 0;
}

// ---- the event entry ----

int CIpTelephonyStateHdlr::reportRegisterRequired() {
  // The state is looked at first because a change clears registerRequiredTold_. Otherwise the flag
  // of an earlier unregistered period could hold back the first report of this one.
  noteRegistrationState();
  // Every refused event and every registration attempt without a name would tell it
  // again, and the host logs each one: once is enough until the state changes.
  if (registerRequiredTold_ != 0) return 0;
  registerRequiredTold_ = 1;
  return DirectoryHost::reportRegisterRequired();
}

void CIpTelephonyStateHdlr::noteRegistrationState() {
  // A change in either direction clears the flag. computeWait calls this too, so a registration
  // that succeeds is noticed even when no event is refused around that time.
  const uint8_t now = registered() ? 1 : 0;
  if (now == registeredSeen_) return;
  registeredSeen_ = now;
  registerRequiredTold_ = 0;
}

int CIpTelephonyStateHdlr::Event(int event, const void* data, int length) {
  EventData in(data, length);
  return handleEvent(event, in);
}

// Runs an event through its gates in a fixed order: elapsed time, stage one, the disabled check,
// stage two, the registration check and last stage three. Stage-one and stage-two actions
// therefore run before the registration is tested, and a missing registration then turns their
// result into -1. Stage three is reached by a registered unit only. Apart from the early returns,
// the way out leads through computeWait, which chooses the wait anew after what the action
// changed.
int CIpTelephonyStateHdlr::handleEvent(int event, EventData& in) {
  logLink_.printf("CIpTelephonyStateHdlr::Event(%d, %d)\n", event, static_cast<int>(in.length()));
  // The time passed so far is charged before the action runs. If 400000 microseconds had gone by
  // uncounted, a wait of 1000000 set by this event would drop to 600000 at the next update,
  // although it had only just begun.
  updateElapsed();
  int result = -1;
  // Stage one comes ahead of the disabled check so that kEnable can set the mode to idle and get
  // past it. For the other stage-one events of a disabled unit the action runs, but the caller
  // still receives -1.
  if (isStageOne(event)) result = stageOne(event, in);
  if (mode == kModeDisabled) {
    logLink_.printf("CIpTelephonyStateHdlr::Disabled (event=%d)\n", event);
    reportRegisterRequired();
    return -1;
  }
  const bool second = isStageTwo(event);
  if (second) {
    result = stageTwo(event, in);
    // A connect by name returns its own result only on a registered unit. Otherwise it falls
    // through to the registration check below, which reports and returns -1.
    if (event == HdlrEvent::kConnectByName) {
      if (registered()) {
        computeWait();
        return result;
      }
    } else if (event == HdlrEvent::kRs232Data || event == HdlrEvent::kRs232Binary) {
      // Serial data goes back to the caller without a registration and without computeWait, so the
      // wait chosen earlier stays in force.
      return result;
    }
  }
  // Stage-one and stage-two actions have already been carried out here; only their result is lost.
  // A stage-three event is dropped before it does anything.
  if (!registered()) {
    logLink_.printf("CIpTelephonyStateHdlr::Register required (event=%d)\n", event);
    reportRegisterRequired();
    computeWait();
    return -1;
  }
  if (second || isStageOne(event)) {
    computeWait();
    return result;
  }
  if (isStageThree(event))
    stageThree(event, in);
  else
    logLink_.printf("*** CIpTelephonyStateHdlr::Event (%d) UNKNOWN!\n", event);
  computeWait();
  return -1;
}

int CIpTelephonyStateHdlr::stageOne(int event, EventData& in) {
  switch (event) {
    case HdlrEvent::kOwnAddress: return onOwnAddress(in);
    case HdlrEvent::kRegister: return onRegistration(in);
    case HdlrEvent::kBuddyList: return onBuddies(in);
    case HdlrEvent::kServerAvailable: return onServerAvailable(in);
    case HdlrEvent::kCodecNames: return onCodecNames(in);
    case HdlrEvent::kNetworkChanged: return onNetworkChanged(in);
    case HdlrEvent::kGetRegistration:
      if (CIpServComm_StatusClient* status = statusClient()) status->getRegInfo(this);
      return 0;
    case HdlrEvent::kSuspendResume: return onSuspendResume(in);
    case HdlrEvent::kVersion:
      if (!in.present()) return refusedData(event);
      in.text(version, sizeof version);
      return 0;
    case HdlrEvent::kEnable:
      mode = kModeIdle;
      logLink_.printf("CIpTelephonyStateHdlr::Enabling\n");
      return 0;
    case HdlrEvent::kServerList: return onServerList(in);
    default: return -1;
  }
}

int CIpTelephonyStateHdlr::stageTwo(int event, EventData& in) {
  // Null when there is no current call state, so the cases that use it test it first and mostly
  // answer -1.
  CIpTelephonyState* state = currentState();
  switch (event) {
    case HdlrEvent::kConnectDirect: return onDirectConnect(in);
    case HdlrEvent::kConnectByName: return onConnectByName(in);
    case HdlrEvent::kDisconnect:
      logLink_.printf("*** disconnect\n");
      // Both this event and the external timeout go through endAllCalls and differ only in the
      // step given to each call: onUserBye here, onBreak there. The lambda captures nothing, which
      // lets it convert to the plain function pointer that endAllCalls takes.
      endAllCalls([](CIpTelephonyState& call, CallHost& h) { call.onUserBye(h); });
      logLink_.printf("*** /disconnect\n");
      return 0;
    case HdlrEvent::kExternalTimeout:
      endAllCalls([](CIpTelephonyState& call, CallHost& h) { call.onBreak(h); });
      return 0;
    case HdlrEvent::kUserAccept:
      logLink_.printf("CIpTelephonyStateHdlr::Host message: USERACCEPT\n");
      return state != nullptr ? state->onUserAccept(*this) : -1;
    case HdlrEvent::kUserReject:
      logLink_.printf("CIpTelephonyStateHdlr::Host message: USER REJECT\n");
      if (state != nullptr) {
        state->makeReject(*this, "Reject");
        state->reset();
      }
      panicArmed = 0;
      callMade = 0;
      // Raising the count to the limit marks the panic dial as used up. Together with the cleared
      // panicArmed it makes redial() stop the timer at its next run instead of dialling.
      panicAttempts = panicAttemptsAllowed;
      connectionStatus(kConnIdle);
      return 0;
    case HdlrEvent::kFirstMedia: return onFirstMedia(in);
    case HdlrEvent::kPushByAddress: return onPushByAddress(in);
    case HdlrEvent::kAllowPush:
      logLink_.printf("CIpTelephonyStateHdlr::Host message: accept push mode requested\n");
      return state != nullptr ? state->onAllowPushRequest(*this) : -1;
    case HdlrEvent::kOurDecoderInfo:
    case HdlrEvent::kStartInfo:
      if (!in.present()) return refusedData(event);
      if (state == nullptr) return -1;
      // The payload is put into hostData first, because the send methods below receive no data
      // argument of their own.
      takeHostData(in);
      return event == HdlrEvent::kOurDecoderInfo ? state->sendOurDecInfo(*this)
                                                 : state->sendStartInfo(*this);
    case HdlrEvent::kRoundTrip: return state != nullptr ? state->sendRoundTrip(*this) : -1;
    case HdlrEvent::kPanicDial: return onPanicDial(in);
    case HdlrEvent::kRs232Data:
    case HdlrEvent::kRs232Binary:
      if (!in.present()) return refusedData(event);
      if (state == nullptr) return -1;
      takeHostData(in);
      return state->onOwnRS232Data(*this,
                                   event == HdlrEvent::kRs232Data ? kRs232Data : kRs232Binary);
    default: return -1;
  }
}

int CIpTelephonyStateHdlr::stageThree(int event, EventData& in) {
  CIpTelephonyState* state = currentState();
  switch (event) {
    case HdlrEvent::kReset: return onReset();
    case HdlrEvent::kSetStatus: {
      uint8_t status = 0;
      if (!in.u8(&status)) return refusedData(event);
      return setOwnStatus(status);
    }
    case HdlrEvent::kBrowseDevices: return onBrowse(in);
    case HdlrEvent::kGetClients: {
      if (!in.present()) return refusedData(event);
      const std::string name = in.text(kTextMax255);
      const std::string group = in.text(kTextMax);
      return expectContactInfo(name.c_str(), group.c_str());
    }
    case HdlrEvent::kCreateGroup: return onCreateGroup(in);
    case HdlrEvent::kGroupPassword: return onGroupPassword(in);
    case HdlrEvent::kRenameGroup: return onRenameGroup(in);
    case HdlrEvent::kLocationQuery: {
      uint32_t address = 0;
      if (!in.u32(&address)) return refusedData(event);
      logLink_.printf("CIpTelephonyStateHdlr::Host message: location for IP wanted\n");
      if (CIpServComm_LocationClient* location = locationClient())
        return location->onLocation(this, address);
      return -1;
    }
    case HdlrEvent::kConnectFailed:
      logLink_.printf("CIpTelephonyStateHdlr::Host message: codec connection failed\n");
      if (state != nullptr) state->reset();
      connectionStatus(kConnTimeoutPeer);
      return 0;
    case HdlrEvent::kGroupListQuery: return onGroupList(in);
    case HdlrEvent::kPushByName: return onPushByName(in);
    case HdlrEvent::kDenyPush:
      logLink_.printf("CIpTelephonyStateHdlr::Host message: deny push mode requested\n");
      return state != nullptr ? state->onPushDeny(*this) : -1;
    case HdlrEvent::kReRegisterCount:
      if (!in.present()) return refusedData(event);
      notify(kNotifyReregistered, &reRegisterCount, sizeof reRegisterCount, 0, 0);
      return 0;
    case HdlrEvent::kDeleteName: {
      if (!in.present()) return refusedData(event);
      const std::string name = in.text(kTextMax);
      const std::string group = in.text(kTextMax);
      logLink_.printf("CIpTelephonyStateHdlr::Host message: Delete A Name\n");
      if (CIpServComm_GroupClient* groups = groupClient())
        return groups->onDeleteClient(this, name.c_str(), group.c_str());
      return -1;
    }
    case HdlrEvent::kPublicAddress: return onPublicAddress(in);
    default: return -1;
  }
}

void CIpTelephonyStateHdlr::forEachCall(const std::function<void(CIpTelephonyState&)>& action) {
  // The first entry in the table's order is left out, so with three entries the action runs on the
  // second and third, where they hold a state. The size test also keeps std::next from stepping
  // past the end of an empty table.
  if (states.size() < 2) return;
  // The action may not add or remove states; idle ones are purged by the next wait.
  for (auto it = std::next(states.begin()); it != states.end(); ++it)
    if (it->second) action(*it->second);
}

void CIpTelephonyStateHdlr::takeHostData(EventData& in) {
  // Data longer than hostData is cut to its size, and hostDataLength records the number of bytes
  // really copied. Bytes of an earlier, longer payload can remain behind that length, so readers
  // have to go by it.
  const size_t n = in.remaining() < sizeof hostData ? in.remaining() : sizeof hostData;
  std::memcpy(hostData, in.rest(), n);
  hostDataLength = static_cast<uint32_t>(n);
}

// ---- stage-one actions ----

int CIpTelephonyStateHdlr::onOwnAddress(EventData& in) {
  uint32_t address = 0;
  uint16_t port = 0;
  if (!in.u32(&address) || !in.u16(&port)) return refusedData(HdlrEvent::kOwnAddress);
  CIpServComm_StatusClient* status = statusClient();
  if (status == nullptr) return -1;
  // The address is stored before the possible registration below, so that a registered unit
  // registers again with the new one. An unregistered unit only has it stored and returns 0.
  status->setLocalName(this, address, port);
  if (status->registered != 0) return status->onRegister(this);
  return 0;
}

int CIpTelephonyStateHdlr::onRegistration(EventData& in) {
  if (!in.present()) return refusedData(HdlrEvent::kRegister);
  const std::string name = in.text(kTextMax);
  const std::string group = in.text(kTextMax);
  const std::string password = in.text(kTextMax);
  uint32_t status = 0;
  uint32_t publish = 0;
  uint8_t steal = 0;
  // The reader moves forward with each field, so the order has to be the host's: three texts, two
  // 32-bit words, one byte. Everything is read before anything is stored; data that ends early
  // leaves the previous registration fields whole.
  if (!in.u32(&status) || !in.u32(&publish) || !in.u8(&steal))
    return refusedData(HdlrEvent::kRegister);
  logLink_.printf("CIpTelephonyStateHdlr::Register(%s,state=%d)\n", name.c_str(), mode);
  copyField(regName, sizeof regName, name.c_str());
  copyField(regGroup, sizeof regGroup, group.c_str());
  copyField(regPassword, sizeof regPassword, password.c_str());
  regStatus = status;
  regPublish = publish;
  regSteal = steal;
  // regServer works from the stored fields and not from arguments. That is what lets a
  // registration be postponed and sent later by registerIfPostponed, long after this event's data
  // is gone.
  return regServer();
}

int CIpTelephonyStateHdlr::onBuddies(EventData& in) {
  if (!in.present()) return refusedData(HdlrEvent::kBuddyList);
  logLink_.printf("CIpTelephonyStateHdlr::Browse a buddy:list\n");
  constexpr int kRoom = CIpClientData::kNameSize;
  // Three tables of 1024 fixed-size names are too large to put on the stack without thought, so
  // they live on the heap and are freed on every return.
  auto names = std::make_unique<char[][kRoom]>(kBuddyMax);
  auto groups = std::make_unique<char[][kRoom]>(kBuddyMax);
  auto passwords = std::make_unique<char[][kRoom]>(kBuddyMax);
  int count = 0;
  // Each round reads one name, group and password. The loop ends with the data or after 1024
  // buddies, whichever comes first; later records are ignored.
  while (in.remaining() > 0 && count < kBuddyMax) {
    in.text(names[count], kRoom);
    in.text(groups[count], kRoom);
    in.text(passwords[count], kRoom);
    logLink_.printf("CIpTelephonyStateHdlr::buddy: %s@%s\n", names[count], groups[count]);
    ++count;
  }
  CIpServComm_StatusClient* status = statusClient();
  // Before the registration the list is only handed to the status client. A registered unit also
  // has its peers updated at once, with that call's result as the answer.
  if (status == nullptr || status->registered == 0) {
    logLink_.printf("CIpTelephonyStateHdlr::Save a buddy: len=%d\n", count);
    if (status != nullptr) status->setBuddyList(names.get(), groups.get(), passwords.get(), count);
    return 0;
  }
  logLink_.printf("CIpTelephonyStateHdlr::Get a buddy: len=%d\n", count);
  status->setBuddyList(names.get(), groups.get(), passwords.get(), count);
  return status->onUpdatePeers(this);
}

int CIpTelephonyStateHdlr::onServerAvailable(EventData& in) {
  uint32_t address = 0;
  if (!in.u32(&address)) return refusedData(HdlrEvent::kServerAvailable);
  CIpServComm_StatusClient* status = statusClient();
  if (status != nullptr) status->addServer(ipText(address), "");
  logLink_.printf(
      "CIpTelephonyStateHdlr::Tavix server available: %s\n",
      directory.directoryServers.empty() ? "" : directory.directoryServers.front().address.c_str());
  if (status != nullptr) status->serverList();
  // regServer refuses to register while this is 0. It is set even when there is no status client
  // to take the address.
  serverAvailable = 1;
  return 0;
}

int CIpTelephonyStateHdlr::onCodecNames(EventData& in) {
  logLink_.printf("CIpTelephonyStateHdlr::Codec-names:(%p,%d)\n",
                  static_cast<const void*>(in.rest()), static_cast<int>(in.length()));
  while (in.remaining() > 0) {
    char name[kCodecNameMax + 1];
    in.text(name, sizeof name);
    // A name that is already listed is removed before it is appended, which keeps the list free of
    // duplicates and moves the name to the end: with A, B listed, receiving A gives B, A.
    for (auto it = codecNames.begin(); it != codecNames.end();) {
      if (*it == name)
        it = codecNames.erase(it);
      else
        ++it;
    }
    codecNames.emplace_back(name);
  }
  for (const std::string& name : codecNames)
    logLink_.printf("CIpTelephonyState(%x)::Codec: %s\n", ssrc, name.c_str());
  return 0;
}

int CIpTelephonyStateHdlr::onNetworkChanged(EventData& in) {
  uint32_t address = 0;
  if (!in.u32(&address)) return refusedData(HdlrEvent::kNetworkChanged);
  logLink_.printf("CIpTelephonyStateHdlr::Network setup changed\n");
  CIpServComm_StatusClient* status = statusClient();
  if (status == nullptr) return -1;
  // The reset ends a registration still waiting for its answer as well: that one goes
  // out again with the new address, as the registration of a registered unit does.
  const bool registering =
      status->registered != 0 || status->state == CIpServComm_StatusClient::REGISTER_STATE;
  status->reset();
  status->setLocalName(this, address, 0);
  if (registering) return status->onRegister(this);
  return 0;
}

int CIpTelephonyStateHdlr::onSuspendResume(EventData& in) {
  uint32_t flag = 0;
  if (!in.u32(&flag)) return refusedData(HdlrEvent::kSuspendResume);
  CIpTelephonyState* state = currentState();
  CIpServComm_ConnectClient* connect = connectClient();
  // Zero resumes, any other value suspends. Just a state in CC_SUSPEND is resumed and just one in
  // CC_IDLE is suspended, so a call in progress is left alone, while the connect client is told in
  // either case.
  if (flag == 0) {
    if (state != nullptr && state->state == CC_SUSPEND) state->resume();
    if (connect != nullptr) connect->onResume();
  } else {
    if (state != nullptr && state->state == CC_IDLE) state->suspend();
    if (connect != nullptr) connect->onSuspend();
  }
  return 1;
}

int CIpTelephonyStateHdlr::onServerList(EventData& in) {
  if (!in.present()) return refusedData(HdlrEvent::kServerList);
  logLink_.printf("CIpTelephonyStateHdlr::Tavix Server list of length %d\n",
                  static_cast<int>(in.length()));
  CIpServComm_StatusClient* status = statusClient();
  // Cleared before the entries are read, so the new list replaces the old one instead of adding to
  // it.
  if (status != nullptr) status->clearServerList();
  const size_t length = in.length();
  // An entry is tried only while at least four bytes are left for its family word. With a length
  // of 12, position 8 passes (11 < 12) and position 9 does not. The sum on the left avoids
  // subtracting from an unsigned length.
  while (in.position() + 3 < length && in.position() <= kServerListScanEnd) {
    uint32_t family = 0;
    if (!in.u32(&family)) break;
    // Just the four bytes of the word are passed over here; the following four are then tried as
    // the next family.
    if (family != kServerListFamily) continue;
    uint32_t address = 0;
    if (!in.u32(&address)) break;  // an entry without its address ends the list
    const std::string name = in.text(kTextMax);
    if (status != nullptr) status->addServer(ipText(address), name.c_str());
  }
  if (status != nullptr) status->serverList();
  if (CIpServComm_NatDetect* nat = natDetector()) {
    // The detector is stopped before its server list is exchanged, and it starts again on the new
    // list.
    nat->stopToIdle();
    nat->copyServerList(directory.directoryServers);
    nat->startServerTimeDetect(this);
  }
  return 0;
}

// ---- stage-two actions ----

int CIpTelephonyStateHdlr::onDirectConnect(EventData& in) {
  uint32_t address = 0;
  uint16_t port = 0;
  if (!in.u32(&address) || !in.u16(&port)) return refusedData(HdlrEvent::kConnectDirect);
  // Refused before the audio engine is prepared or the mode moves: the call that is
  // coming in goes on as it was.
  if (refuseConnectWhileCalled()) return -1;
  // isConnecting has to see the mode from before this connect, so the test stands ahead of the
  // assignment below.
  if (!isConnecting(mode)) notify(kNotifyPrepareConnection, nullptr, 0, 0, 0);
  // Two or more own identities select the multi mode. In it connectionStatus can keep the first
  // ended attempt from the host, provided the connect client counts an earlier contact.
  mode = directory.identityList.size() >= 2 ? kModeDirectMulti : kModeDirect;
  logLink_.printf("CIpTelephonyStateHdlr::Connect (ip=%s, prt=%u, state=%d)\n", ipText(address),
                  static_cast<unsigned>(port), mode);
  return connectIp(nullptr, nullptr, address, port, 0, 0);
}

int CIpTelephonyStateHdlr::onConnectByName(EventData& in) {
  if (!in.present()) return refusedData(HdlrEvent::kConnectByName);
  const std::string name = in.text(kTextMax255);
  const std::string group = in.text(kTextMax);
  // Tested here as well, because stage two runs ahead of the registration check in handleEvent.
  // Without it an unregistered unit would prepare the audio engine and start a request.
  if (!registered()) {
    connectionStatus(kConnIdle);
    return -1;
  }
  if (!isConnecting(mode)) notify(kNotifyPrepareConnection, nullptr, 0, 0, 0);
  mode = directory.identityList.size() >= 2 ? kModeByNameMulti : kModeByName;
  connect(name.c_str(), group.c_str());
  return -1;
}

int CIpTelephonyStateHdlr::onFirstMedia(EventData& in) {
  uint32_t address = 0;
  uint16_t port = 0;
  if (!in.u32(&address) || !in.u16(&port)) return refusedData(HdlrEvent::kFirstMedia);
  logLink_.printf("CIpTelephonyStateHdlr::Host message: RECVRTP: %lx %d\n",
                  static_cast<unsigned long>(address), port);
  CIpTelephonyState* state = currentState();
  return state != nullptr ? state->onRTP(*this, address, port) : -1;
}

int CIpTelephonyStateHdlr::onPushByAddress(EventData& in) {
  CIpTelephonyState* state = currentState();
  uint32_t kind = 0;
  if (!in.u32(&kind)) return refusedData(HdlrEvent::kPushByAddress);
  if (state == nullptr) return -1;
  uint32_t address = 0;
  uint16_t port = 0;
  // The target is optional at this point: kind 0 removes a push and needs none. Kinds 1 and 2
  // refuse the event when either the address or the port could not be read.
  const bool target = in.u32(&address) && in.u16(&port);
  logLink_.printf("CIpTelephonyStateHdlr::Host message: push mode requested (%lx, %d, %d, %d)\n",
                  static_cast<unsigned long>(address), port, static_cast<int>(kind),
                  static_cast<int>(in.length()));
  switch (kind) {
    case 0: return state->onPushRemove(*this);
    case 1:
      return target ? state->onUserPush(*this, "dummy", "dummy", address, port)
                    : refusedData(HdlrEvent::kPushByAddress);
    case 2:
      return target ? state->onUserPush(*this, address, port)
                    : refusedData(HdlrEvent::kPushByAddress);
    default: return -1;
  }
}

int CIpTelephonyStateHdlr::onPanicDial(EventData& in) {
  uint32_t redials = 0;
  if (!in.u32(&redials)) return refusedData(HdlrEvent::kPanicDial);
  CIpTelephonyState* state = currentState();
  // A panic dial repeats a call the unit itself has made, which connect and connectIp record in
  // callMade. Without such a call the event ends whatever calls exist and returns -1.
  if (state == nullptr || callMade == 0) {
    logLink_.printf("*** disconnect\n");
    endAllCalls([](CIpTelephonyState& call, CallHost& h) { call.onUserBye(h); });
    logLink_.printf("*** /disconnect\n");
    return -1;
  }
  // The peer is saved first, since redialPreparation below ends the current call and resets its
  // state. redial() later dials from this copy.
  state->getPeer(panicPeer);
  panicTimerArg = {this, this};
  panicAttemptsAllowed = redials;
  // A timer still running from an earlier panic dial is stopped before its argument and callback
  // are set again, so the 45 seconds count from this event.
  panicTimer.stop();
  panicTimer.setArgument(&panicTimerArg);
  panicTimer.setCallback(&CIpTelephonyStateHdlr::panicDial);
  panicTimer.start(kPanicIntervalUs);
  panicArmed = 1;
  panicAttempts = 0;
  // Ends the current call without the status report of idleReturn, and without that method's
  // clearing of panicArmed and panicAttempts, which were set just above for the coming redials.
  redialPreparation();
  logLink_.printf("CIpTelephonyStateHdlr::Panic dial timer initialized\n");
  return 0;
}

// ---- stage-three actions ----

int CIpTelephonyStateHdlr::onReset() {
  if (CIpTelephonyState* state = currentState()) state->reset();
  if (CIpServComm_StatusClient* status = statusClient()) status->reset();
  if (CIpServComm_GroupClient* groups = groupClient()) groups->reset();
  if (CIpServComm_LocationClient* location = locationClient()) location->reset();
  if (CIpServComm_NatDetect* nat = natDetector()) nat->stopToIdle();
  panicArmed = 0;
  callMade = 0;
  panicAttempts = panicAttemptsAllowed;
  return 0;
}

int CIpTelephonyStateHdlr::onBrowse(EventData& in) {
  if (!in.present()) return refusedData(HdlrEvent::kBrowseDevices);
  const std::string pattern = in.text(kTextMax63);
  const std::string group = in.text(kTextMax255);
  const std::string password = in.text(kTextMax);
  uint32_t index = 0;
  if (!in.u32(&index)) return refusedData(HdlrEvent::kBrowseDevices);
  logLink_.printf("CIpTelephonyStateHdlr::Browse a list %s\n", pattern.c_str());
  return browse(pattern.c_str(), group.c_str(), password.c_str(), index);
}

int CIpTelephonyStateHdlr::onCreateGroup(EventData& in) {
  if (!in.present()) return refusedData(HdlrEvent::kCreateGroup);
  const std::string name = in.text(kTextMax63);
  const std::string password = in.text(kTextMax255);
  const std::string admin = in.text(kTextMax);
  return createGroup(name.c_str(), password.c_str(), admin.c_str());
}

int CIpTelephonyStateHdlr::onGroupPassword(EventData& in) {
  if (!in.present()) return refusedData(HdlrEvent::kGroupPassword);
  const std::string name = in.text(kTextMax31);
  const std::string password = in.text(kTextMax63);
  const std::string admin = in.text(kTextMax);
  const std::string oldAdmin = in.text(kTextMax255);
  return setGroupPassword(name.c_str(), password.c_str(), admin.c_str(), oldAdmin.c_str());
}

int CIpTelephonyStateHdlr::onRenameGroup(EventData& in) {
  if (!in.present()) return refusedData(HdlrEvent::kRenameGroup);
  const std::string name = in.text(kTextMax63);
  const std::string newName = in.text(kTextMax255);
  const std::string admin = in.text(kTextMax);
  return renameGroup(name.c_str(), newName.c_str(), admin.c_str());
}

int CIpTelephonyStateHdlr::onGroupList(EventData& in) {
  if (!in.present()) return refusedData(HdlrEvent::kGroupListQuery);
  const std::string pattern = in.text(kTextMax);
  uint32_t start = 0;
  if (!in.u32(&start)) return refusedData(HdlrEvent::kGroupListQuery);
  CIpServComm_GroupClient* groups = groupClient();
  return groups != nullptr
             ? groups->GetGroupList(this, pattern.c_str(), static_cast<int32_t>(start))
             : -1;
}

int CIpTelephonyStateHdlr::onPushByName(EventData& in) {
  CIpServComm_ConnectClient* connect = connectClient();
  uint32_t kind = 0;
  if (!in.u32(&kind)) return refusedData(HdlrEvent::kPushByName);
  if (connect == nullptr) return -1;
  const std::string name = in.text(kTextMax255);
  const std::string group = in.text(kTextMax);
  logLink_.printf("CIpTelephonyStateHdlr::Host message: push mode requested\n");
  CIpTelephonyState* state = currentState();
  switch (kind) {
    case 0: return state != nullptr ? state->onPushRemove(*this) : -1;
    // The address is not known yet here. pushToName asks the connect client for the contact, and
    // receivedContactData starts the push when the answer arrives.
    case 1: return pushToName(name.c_str(), group.c_str());
    case 2: return state != nullptr ? state->onUserPush(*this, name.c_str(), group.c_str()) : -1;
    default: return -1;
  }
}

int CIpTelephonyStateHdlr::onPublicAddress(EventData& in) {
  CIpServComm_NatDetect* nat = natDetector();
  uint32_t value = 0;
  if (!in.u32(&value)) return refusedData(HdlrEvent::kPublicAddress);
  if (nat == nullptr) return -1;
  uint32_t random = 0;
  if (!osRandomWord(random)) random = 0;
  // The upper 16 bits come from the random word, the lower ones from the event: random 0xABCD1234
  // with value 0x0007 gives 0xABCD0007. A value wider than 16 bits would be mixed into the random
  // half. When no random word can be had, the id is the value alone.
  const uint32_t r = (random & 0xFFFF0000u) | value;
  logLink_.printf("CIpTelephonyStateHdlr:: get public addr: %x\n", r);
  nat->requestId = r;
  nat->publicRequestId = r;
  // The detector is put directly into this state, with five tries and a one-second wait, before
  // the request is made. computeWait then picks the wait up at the end of the event.
  nat->state = kNatPublicAddressState;
  nat->tries = kNatTries;
  nat->wait = kNatStepWait;
  return nat->GetPublicAdress(this);
}

// ---- the idle return and the redial preparation ----

void CIpTelephonyStateHdlr::endAllCalls(void (*end)(CIpTelephonyState&, CallHost&)) {
  // Remembered so that idleReturn can see whether ending the calls already produced a report. If
  // the counter goes from 4 to 5 meanwhile, the host has heard of the end and gets no second
  // message.
  const uint32_t endsBefore = endsReported_;
  forEachCall([this, end](CIpTelephonyState& call) { end(call, *this); });
  idleReturn(endsBefore);
}

void CIpTelephonyStateHdlr::idleReturn(uint32_t endsBefore) {
  mode = kModeIdle;
  callMade = 0;
  if (CIpServComm_ConnectClient* connect = connectClient()) {
    // The client may have been suspended during the call, so it is resumed as well as reset;
    // otherwise the next connect could meet a suspended client.
    connect->onResume();
    connect->reset();
  }
  panicArmed = 0;
  panicAttempts = panicAttemptsAllowed;
  // A call state has already told the host this call ended.
  if (endsReported_ != endsBefore) return;
  connectionStatus(kConnIdle);
}

void CIpTelephonyStateHdlr::redialPreparation() {
  mode = kModeIdle;
  CIpTelephonyState* state = currentState();
  if (state == nullptr) return;
  state->onUserBye(*this);
  if (CIpServComm_ConnectClient* connect = connectClient()) {
    connect->onResume();
    connect->reset();
  }
  state->reset();
}

// ---- directory operations ----

int CIpTelephonyStateHdlr::regServer() {
  // Refuses until a server is known and init has run. A registration already postponed blocks a
  // new one too: registerIfPostponed will send it, and as onRegistration has stored its fields by
  // then, it carries the latest ones.
  if (serverAvailable == 0 || initDone == 0 || postponeRegister != 0) {
    logLink_.printf("CIpTelephonyStateHdlr::regServer: srv_avail=%s, init=%s, postpone=%s\n",
                    yesNo(serverAvailable != 0), yesNo(initDone != 0),
                    yesNo(postponeRegister != 0));
    return -1;
  }
  // In a mode outside this list the registration is put off, not lost: the flag makes
  // registerIfPostponed repeat it once the mode allows. The caller gets -1 in the meantime. The
  // fixed words in the log line hold because the test above has passed.
  if (!oneOf(mode, {1, 2, 3, 4, 5, 8, 9})) {
    logLink_.printf(
        "CIpTelephonyStateHdlr::regServer: postpone register "
        "(state=%d,server_avil=%s,init=%s,postpone=%s)\n",
        mode, "true", "true", "false");
    postponeRegister = 1;
    return -1;
  }
  // Only the low byte of the host's 32-bit value is used: 0x105 becomes 5.
  const uint8_t status = static_cast<uint8_t>(regStatus & 0xFF);
  const uint8_t publish = static_cast<uint8_t>(regPublish & 0xFF);
  CIpServComm_StatusClient* statusC = statusClient();
  if (statusC != nullptr) {
    // Each of the three clients is reset before it takes the identity, and all get the same fields
    // and SSRC, so that the directory sees one unit. The registration itself is left to the status
    // client, after the others have been set.
    statusC->reset();
    statusC->identity(this, regName, regGroup, regPassword, status, publish, ssrc, regSteal);
  }
  if (CIpServComm_GroupClient* groups = groupClient()) {
    groups->reset();
    groups->identity(this, regName, regGroup, regPassword, status, publish, ssrc, regSteal);
  }
  if (CIpServComm_LocationClient* location = locationClient()) {
    location->reset();
    location->identity(this, regName, regGroup, regPassword, status, publish, ssrc, regSteal);
  }
  postponeRegister = 0;
  return statusC != nullptr ? statusC->onRegister(this) : -1;
}

int CIpTelephonyStateHdlr::setOwnStatus(uint8_t status) {
  CIpServComm_StatusClient* client = statusClient();
  if (client == nullptr) return -1;
  client->setStatus(status);
  return client->sendStatus(this);
}

int CIpTelephonyStateHdlr::browse(const char* pattern, const char* group, const char* password,
                                  uint32_t index) {
  CIpServComm_StatusClient* status = statusClient();
  return status != nullptr ? status->setBrowseData(this, pattern, group, password, index) : -1;
}

int CIpTelephonyStateHdlr::createGroup(const char* name, const char* password, const char* admin) {
  CIpServComm_GroupClient* groups = groupClient();
  if (groups == nullptr) return -1;
  groups->setCreateGroup(name, password, admin);
  return groups->createGroup(this);
}

int CIpTelephonyStateHdlr::setGroupPassword(const char* name, const char* password,
                                            const char* admin, const char* oldAdmin) {
  CIpServComm_GroupClient* groups = groupClient();
  if (groups == nullptr) return -1;
  groups->setGroupPasswd(name, password, admin, oldAdmin);
  return groups->groupPasswd(this);
}

int CIpTelephonyStateHdlr::renameGroup(const char* name, const char* newName, const char* admin) {
  CIpServComm_GroupClient* groups = groupClient();
  if (groups == nullptr) return -1;
  groups->setRenameGroup(name, newName, admin);
  return groups->renameGroup(this);
}

int CIpTelephonyStateHdlr::expectContactInfo(const char* name, const char* group) {
  CIpServComm_ConnectClient* connect = connectClient();
  return connect != nullptr ? connect->expectContactInfo(this, name, group) : -1;
}

int CIpTelephonyStateHdlr::pushToName(const char* name, const char* group) {
  // The mode is what tells receivedContactData to use the contact for a push and not for a call,
  // so it is set before the request goes out.
  mode = kModePushToName;
  return expectContactInfo(name, group);
}

int CIpTelephonyStateHdlr::startNatDetection() {
  CIpServComm_NatDetect* nat = natDetector();
  if (nat == nullptr) return -1;
  if (nat->start(this) == -1) {
    // A start that fails is not given up: timeout() tries again at each pass while this flag is
    // set, and clears it once the start succeeds.
    natStartPending = 1;
    return -1;
  }
  return 0;
}

void CIpTelephonyStateHdlr::setNatDetected() {
  if (CIpServComm_StatusClient* status = statusClient()) status->natDetected = 1;
}

void CIpTelephonyStateHdlr::setOwnNatType(uint32_t type) {
  if (CIpServComm_ConnectClient* connect = connectClient()) connect->setOwnNatType(type);
}

void CIpTelephonyStateHdlr::logServerList() {
  for (const DirectoryServerEntry& server : directory.directoryServers)
    logLink_.printf("CIpTelephonyStateHdlr::server: %s (%s)\n", server.address.c_str(),
                    server.name.c_str());
}

void CIpTelephonyStateHdlr::clearServerList() {
  if (CIpServComm_StatusClient* status = statusClient()) status->clearServerList();
}

int CIpTelephonyStateHdlr::addServer(const char* address, const char* name) {
  CIpServComm_StatusClient* status = statusClient();
  return status != nullptr ? status->addServer(address, name) : -1;
}

// ---- connect paths ----

int CIpTelephonyStateHdlr::connect(const char* name, const char* group) {
  CIpServComm_ConnectClient* client = connectClient();
  if (client == nullptr) return -1;
  // Marks that the unit has placed a call itself, which onPanicDial requires before it will repeat
  // one.
  callMade = 1;
  logLink_.printf("CIpTelephonyStateHdlr::connect: Connect to name: (%s@%s, state=%d)\n", name,
                  group, mode);
  // Both by-name modes become kModeNameAgain while the name is being looked up. connectIp and
  // receivedContactData turn it back into kModeByName once there is an address.
  if (mode == kModeByName || mode == kModeByNameMulti) mode = kModeNameAgain;
  return client->connectRequest(this, name, group);
}

uint32_t CIpTelephonyStateHdlr::outgoingRequestId() {
  // The hardware id is preferred. When it reads as 0, the public address of the first own identity
  // takes its place, provided there is a status client. The id is then stored in that identity and
  // in the current state, so callers choose the state with createKey before they ask for it.
  uint32_t id = readHardwareRequestId();
  if (id == 0 && statusClient() != nullptr && !directory.identityList.empty())
    id = directory.identityList.front().publicIp;
  if (!directory.identityList.empty()) directory.identityList.front().requestId = id;
  if (CIpTelephonyState* state = currentState()) state->setReqId(*this, id);
  return id;
}

bool CIpTelephonyStateHdlr::refuseConnectWhileCalled() {
  // The search keeps the first incoming call it meets. It goes through forEachCall, so the table's
  // first entry is not considered.
  CIpTelephonyState* incoming = nullptr;
  forEachCall([&incoming](CIpTelephonyState& call) {
    if (incoming == nullptr && isIncomingCallState(call.state)) incoming = &call;
  });
  if (incoming == nullptr) return false;
  logLink_.printf("CIpTelephonyStateHdlr::Connect refused: busy, called by %s (state=%d, %s)\n",
                  ipText(incoming->peer.publicIp), mode,
                  CIpTelephonyState::timeoutLogName(incoming->state));
  // The mode may already have been moved by the connect that is now refused, for example by a name
  // lookup in progress. It returns to idle, while modes that do not belong to an own connect stay.
  if (oneOf(mode, {kModeNameAgain, kModeByName, kModeDirect, kModeByNameMulti, kModeDirectMulti}))
    mode = kModeIdle;
  const uint32_t busy = kConnRejectBusy;
  // Sent through notify directly: connectionStatus with the same status could also reset the
  // connect client and follow up with kConnIdle. Since it is bypassed, the end has to be counted
  // here by hand.
  notify(kNotifyConnectionStatus, &busy, sizeof busy, 0, 0);
  ++endsReported_;
  // The host sets a ring aside while its own call is on the way; once it has heard the
  // refusal it takes a ring again, so a call that rang already rings once more.
  if (incoming->state == CC_EXPECT_USER_RSD || incoming->state == CC_SRV_EXPECT_USER_RSD)
    incoming->alertUser(*this);
  return true;
}

int CIpTelephonyStateHdlr::connectIp(const char* name, const char* group, uint32_t address,
                                     uint16_t port, uint32_t localIp, uint16_t localPort) {
  if (currentState() == nullptr) return 0;
  // The state of a call that is coming in is never taken over for the unit's own call.
  if (refuseConnectWhileCalled()) return -1;
  const AddressBlock block = AddressBlock::of(address);
  // When createKey gives 0, the first own identity of the state now current takes the directory's
  // SSRC, which is read back below as ownSsrc and used for the whole call.
  if (createKey(&block, 0, directory.directorySsrc, 0) == 0) {
    CIpTelephonyState* created = currentState();
    if (created != nullptr && !created->ownIdentities.empty())
      created->ownIdentities.front().ssrc = directory.directorySsrc;
  }
  // Read again because createKey can change which state is current; a pointer taken earlier could
  // belong to another call.
  CIpTelephonyState* state = currentState();
  if (mode == kModeNameAgain) mode = kModeByName;
  callMade = 1;
  state->reset();
  const uint32_t ownSsrc = state->ownIdentities.empty() ? 0 : state->ownIdentities.front().ssrc;
  logLink_.printf("Connect:  Connect to ip: (ip=%s,prt=%d,ssrc=%x)\n", ipText(address), port,
                  ownSsrc);
  // Asked for after createKey, since outgoingRequestId also hands the id to the current state.
  const uint32_t requestId = outgoingRequestId();
  state->StackCreateState(*this, address, port, 0, localIp, localPort, ownSsrc, requestId, name,
                          group, CIpClientData::kConnectionDirect, CC_CONTACT_CSD);
  state->setCurrentClient(address, port, localIp, localPort, ownSsrc, requestId, nullptr, nullptr,
                          CIpClientData::kConnectionDirect);
  logLink_.printf("Connect:  Connect to ip: (ip=%s,prt=%d,ssrc=%x,req-id=%x)\n", ipText(address),
                  port, ownSsrc, requestId);
  // The query comes last: the call's record and its current client have to be filled in before the
  // state starts to contact the peer.
  state->onUserQuery(*this);
  return 0;
}

uint32_t CIpTelephonyStateHdlr::send_fwd_request(const CIpClientData& contact) {
  createKey(nullptr, 0, directory.directorySsrc, 0);
  CIpTelephonyState* state = currentState();
  if (state == nullptr) return 0;
  // Worked on as a copy, so that the unit's request id can replace the one in the contact without
  // changing the caller's record.
  CIpClientData record = contact;
  record.requestId = outgoingRequestId();
  logLink_.printf(
      "*** CIpTelephonyStateHdlr::send_fwd_request: Connect to user: (ip=%s,prt=%d,ssrc=%x)\n",
      ipText(record.publicIp), record.publicPort, record.ssrc);
  state->reset();
  if (!state->ownIdentities.empty()) state->ownIdentities.front().ssrc = directory.directorySsrc;
  state->StackCreateState(*this, record.publicIp, record.publicPort, record.receivePort,
                          record.localIp, record.localPort, record.ssrc, record.requestId,
                          record.name, record.group, CIpClientData::kConnectionDirect,
                          CC_FWD_REQUEST_CSD);
  state->setCurrentClient(record.publicIp, record.publicPort, record.localIp, record.localPort,
                          record.ssrc, record.requestId, record.name, record.group,
                          CIpClientData::kConnectionDirect);
  state->onUserFwdRequest(*this);
  return 0;
}

// Calls a peer by way of the server. Here the key and both records are made with the peer's SSRC,
// where send_fwd_request makes its key with the directory's, and the connection is marked as via
// the server. A null name or group is replaced for the log line only and is passed on as it is.
// The return value is 0 with or without a state.
int CIpTelephonyStateHdlr::connect_by_server(const char* name, const char* group, uint32_t address,
                                             uint16_t port, uint32_t localIp, uint16_t localPort,
                                             uint32_t peerSsrc) {
  createKey(nullptr, 0, peerSsrc, 0);
  CIpTelephonyState* state = currentState();
  if (state == nullptr) return 0;
  logLink_.printf(
      "*** CIpTelephonyStateHdlr::connect_by_server: Connect to user: %s via the server "
      "(grp=%s, ip=%s, port=%d )\n",
      name != nullptr ? name : "", group != nullptr ? group : "", ipText(address), port);
  state->reset();
  const uint32_t requestId = outgoingRequestId();
  state->StackCreateState(*this, address, port, 0, localIp, localPort, peerSsrc, requestId, name,
                          group, CIpClientData::kConnectionViaServer, CC_FWD_REQUEST_CSD);
  state->setCurrentClient(address, port, localIp, localPort, peerSsrc, requestId, name, group,
                          CIpClientData::kConnectionViaServer);
  state->onFwdUserQuery(*this);
  return 0;
}

void CIpTelephonyStateHdlr::connect_accept(const CIpClientData& contact) {
  // No key is created here: the accepted contact is set up in the state that is current already,
  // and without one the call is ignored.
  CIpTelephonyState* state = currentState();
  if (state == nullptr) return;
  logLink_.printf("*** CIpTelephonyStateHdlr::connect_accept: Connect to user: %s:%d\n",
                  ipText(contact.publicIp), contact.publicPort);
  state->createDirectCall(*this, contact.publicIp, contact.publicPort, contact.localIp,
                          contact.localPort, contact.ssrc, contact.name, contact.group);
  state->onUserContactAccept(*this);
}

int CIpTelephonyStateHdlr::receivedContactData(const char* name, const char* group,
                                               uint32_t address, uint16_t port) {
  logLink_.printf("CIpTelephonyStateHdlr::received a contact data: %s, %s, %d\n", name,
                  ipText(address), port);
  CIpTelephonyState* state = currentState();
  // The second half of pushToName. The mode returns to idle before the push starts, so a further
  // contact is not taken for the same push.
  if (mode == kModePushToName && state != nullptr) {
    mode = kModeIdle;
    return state->onUserPush(*this, name, group, address, port);
  }
  // The contact was not used for a push, so the lookup mode goes back to kModeByName and the
  // answer is -1.
  if (mode == kModeNameAgain || mode == kModePushToName) mode = kModeByName;
  return -1;
}

// ---- panic dial ----

void CIpTelephonyStateHdlr::panicDial(void* argument) {
  // The timer hands back the plain pointer set in onPanicDial, and the handler to call is found
  // through it. The pointer leads to a member of the handler, so it is valid as long as the
  // handler is.
  auto* arg = static_cast<PanicTimerArg*>(argument);
  if (arg != nullptr && arg->handler != nullptr) arg->handler->redial();
}

void CIpTelephonyStateHdlr::redial() {
  logLink_.printf("CIpTelephonyStateHdlr::Panic dialing %d ? (cnt=%d)\n", panicArmed,
                  panicAttempts);
  // With 3 redials allowed, the runs at counts 0, 1 and 2 dial, and the next one disarms the panic
  // dial and stops the timer. The same exit serves the methods that clear panicArmed without
  // stopping the timer themselves.
  if (panicArmed == 0 || panicAttempts >= panicAttemptsAllowed) {
    panicArmed = 0;
    panicTimer.stop();
    return;
  }
  // A name shorter than two characters counts as no name. The peer is then dialled by its saved
  // address, and with an address of 0 there is nothing left to dial.
  if (std::strlen(panicPeer.name) < 2) {
    if (panicPeer.publicIp != 0) {
      connectIp(panicPeer.name, panicPeer.group, panicPeer.publicIp, panicPeer.publicPort,
                panicPeer.localIp, panicPeer.localPort);
      logLink_.printf(" +++ Panic Dial Timer Callback: calling %s\n", ipText(panicPeer.publicIp));
    } else {
      logLink_.printf(" +++ NO Panic Dial possible, lost client data\n");
    }
  } else {
    logLink_.printf(" +++ Panic Dial Timer Callback: calling %s @ %s \n", panicPeer.name,
                    panicPeer.group);
    if (connectClient() != nullptr) connect(panicPeer.name, panicPeer.group);
  }
  // Counted even when nothing could be dialled, so that the series ends after the allowed number
  // of runs in that case too.
  ++panicAttempts;
}

uint32_t CIpTelephonyStateHdlr::cancelPanicDial() {
  // The return value tells the caller whether a panic dial was really pending: 1 when one was
  // cancelled, 0 when there was none.
  if (panicArmed == 0) return 0;
  panicTimer.stop();
  panicAttempts = panicAttemptsAllowed;
  panicArmed = 0;
  return 1;
}

void CIpTelephonyStateHdlr::suspendConnectClient() {
  if (CIpServComm_ConnectClient* connect = connectClient()) connect->onSuspend();
}

void CIpTelephonyStateHdlr::resumeConnectClient() {
  if (CIpServComm_ConnectClient* connect = connectClient()) connect->onResume();
}

// ---- time ----

void CIpTelephonyStateHdlr::updateElapsed() {
  now = static_cast<uint32_t>(secondsSinceStart());
  const uint64_t nowUs = monotonicTimeUs();
  // The waits are counted in the microseconds that passed: counted in whole seconds of
  // the seconds counter, a second that ticked over just after a step counted as a whole
  // second of the next wait, and that repeat came early. A wait of 0 is the one that the
  // last timeout processing used up; when nothing has waited since, the next processing
  // comes once a second has passed, as it did with the seconds counter at the latest.
  if (nowUs > lastUpdateUs) {
    const uint64_t passed = nowUs - lastUpdateUs;
    // Capped because the waits are signed 32-bit microseconds, which end at about 2147 seconds.
    // After a longer pause the cast alone could give a negative time.
    const int32_t elapsed = passed > INT32_MAX ? INT32_MAX : static_cast<int32_t>(passed);
    // With a wait of 1000000, 1200000 passed microseconds run the timeout processing, while 300000
    // go on to the branches below. With a wait of 0 the limit is one second.
    if (elapsed >= wait && (wait > 0 || elapsed >= kSecondUs)) {
      timeout();
    } else if (aStateIsDue(elapsed)) {
      // The loop's wait can be longer than a call state's (a client due at once makes
      // it a second): the state's step runs now instead of its wait being dropped.
      wait = elapsed;
      timeout();
    } else {
      countDownAll(elapsed);
    }
  }
  // The new starting point for the next measurement, set on every path so that no span of time is
  // counted twice.
  markUpdated();
}

bool CIpTelephonyStateHdlr::aStateIsDue(int32_t elapsed) const {
  for (const auto& entry : states) {
    if (!entry.second) continue;
    const int32_t left = entry.second->pendingWait();
    // A negative value means the state waits for nothing. Zero is due at once, and so is a wait
    // exactly as long as the elapsed time.
    if (left >= 0 && left <= elapsed) return true;
  }
  return false;
}

void CIpTelephonyStateHdlr::markUpdated() {
  lastUpdate = static_cast<uint32_t>(secondsSinceStart());
  lastUpdateUs = monotonicTimeUs();
}

void CIpTelephonyStateHdlr::countDownAll(int32_t elapsed) {
  for (auto& entry : states)
    if (entry.second) entry.second->countDown(elapsed);
  // A used-up wait becomes -1, which computeWait takes for no wait at all. The status client gets
  // 0 instead, and the NAT detector keeps an exact 0. With 400000 elapsed, a wait of 1000000
  // becomes 600000 everywhere; one of 400000 becomes -1 here and 0 for those two.
  const auto less = [elapsed](int32_t w) { return w - elapsed > 0 ? w - elapsed : -1; };
  if (CIpServComm_StatusClient* status = statusClient())
    status->wait = status->wait - elapsed > 0 ? status->wait - elapsed : 0;
  if (CIpServComm_GroupClient* groups = groupClient()) groups->wait = less(groups->wait);
  if (CIpServComm_LocationClient* location = locationClient())
    location->wait = less(location->wait);
  if (CIpServComm_ConnectClient* connect = connectClient()) connect->wait = less(connect->wait);
  if (CIpServComm_NatDetect* nat = natDetector())
    nat->wait = nat->wait - elapsed >= 0 ? nat->wait - elapsed : -1;
}

int CIpTelephonyStateHdlr::timeout() {
  // Kept in a local for the whole pass: each state and client must be charged with the same time,
  // whatever the steps below do to the member.
  const int32_t expired = wait;
  if (mode == kModeServerBlocked) {
    logLink_.printf("CIpTelephonyStateHdlr: still blocking server calls (t=%ld)\n",
                    static_cast<long>(secondsSinceStart()));
    // The comparison is strict in whole seconds: a block begun at second 100 is still on at 110
    // and ends at 111.
    if (blockStart + kServerBlockSeconds < secondsSinceStart()) {
      logLink_.printf(
          "CIpTelephonyStateHdlr: no block of incoming call requests (state=%d,t=%ld)\n", mode,
          static_cast<long>(lastUpdate));
      mode = kModeIdle;
    }
  }
  // Placed after the end of the server block, so a registration that waited for it goes out in
  // this same pass.
  registerIfPostponed();
  int count = 0;
  for (auto& entry : states) {
    ++count;
    CIpTelephonyState* state = entry.second.get();
    if (state == nullptr) continue;
    // A state whose own wait is shorter than the one that ran out (the loop woke later,
    // for a client's whole second) is due as well.
    const int32_t left = state->restoreTimeout();
    if (left == expired || (left >= 0 && left <= expired)) {
      // The state number is checked before it is used to look up a name. Outside the range,
      // stateName keeps its earlier text.
      if (state->state < CIpTelephonyState::kStateCount)
        copyField(state->stateName, sizeof state->stateName,
                  CIpTelephonyState::timeoutLogName(state->state));
      logLink_.printf("CIpTelephonyStateHdlr: cc timeout %d. %s\n", count, state->stateName);
      dumpKey(entry.first);
      state->onTimeout(*this);
      // The timeout of a state also gives up a push that was still waiting for its contact, so a
      // late answer no longer starts it.
      if (mode == kModePushToName) mode = kModeIdle;
    } else {
      state->countDown(expired);
    }
  }
  stepClientWait(statusClient(), expired, this);
  stepClientWait(groupClient(), expired, this);
  stepClientWait(locationClient(), expired, this);
  if (CIpServComm_NatDetect* nat = natDetector()) {
    // Written out instead of using stepClientWait, because the detector's remaining time comes
    // from timeLeft() and not directly from its wait field.
    const int32_t left = nat->timeLeft() - expired;
    if (left <= 0)
      nat->onTimedout(this);
    else
      nat->wait = left;
  }
  stepClientWait(connectClient(), expired, this);
  // Zero marks the wait as used up until computeWait chooses the next one. updateElapsed treats it
  // specially, so that the processing does not run again at once.
  wait = 0;
  // The panic timer is checked here, after the states and clients have taken their steps, so a
  // redial begins on an already updated handler.
  panicTimer.check();
  markUpdated();
  if (natStartPending != 0) {
    CIpServComm_NatDetect* nat = natDetector();
    if (nat != nullptr && nat->start(this) != -1) natStartPending = 0;
  }
  retryLogLink();
  return 0;
}

void CIpTelephonyStateHdlr::retryLogLink() {
  if (logConnected_ != 0) return;
  // An attempt begun in an earlier pass is looked at first. Once the link is up, logConnected_
  // makes the later calls return immediately.
  if (logLink_.pollConnect() == 0) {
    logConnected_ = 1;
    return;
  }
  // A new attempt only every few seconds, and never waiting for the answer: the
  // answer of this one is looked for at the next passes.
  const int32_t t = secondsSinceStart();
  if (t - logAttemptAt < kLogRetrySeconds) return;
  // Noted before the attempt, so that a failed one also holds back the next for kLogRetrySeconds.
  logAttemptAt = t;
  if (logLink_.startConnect(kLogHost, TelephonyLogLink::kServerPort) == 0 &&
      logLink_.pollConnect() == 0)
    logConnected_ = 1;
}

int32_t CIpTelephonyStateHdlr::nextWait() {
  // The elapsed time is charged first, so computeWait chooses from what is left now. This can
  // itself run the timeout processing.
  updateElapsed();
  return computeWait();
}

void CIpTelephonyStateHdlr::registerIfPostponed() {
  if (postponeRegister == 0 || (mode != kModeIdle && mode != kModePushToName)) return;
  logLink_.printf("CIpTelephonyStateHdlr: do postponed register (state=%d,t=%d)\n", mode, wait);
  // Cleared before the call because regServer refuses while the flag is set. If it has to postpone
  // once more, it sets the flag again.
  postponeRegister = 0;
  regServer();
}

int32_t CIpTelephonyStateHdlr::computeWait() {
  // Every event, datagram and timeout processing ends here: a registration that waited
  // for the end of a call goes out as soon as the unit is idle again.
  registerIfPostponed();
  noteRegistrationState();
  // Idle states are removed before the waits are collected. Doing it at this point, and not while
  // forEachCall runs its action, keeps that loop's iterator valid.
  purgeIdleStates();
  bool any = false;
  uint32_t smallest = 0x7FFFFFFF;
  const auto take = [&](int32_t w) {
    if (w != -1) any = true;
    // Compared as unsigned, -1 becomes 0xFFFFFFFF and cannot win against the starting value
    // 0x7FFFFFFF. From -1, 3000000 and 500000 the result is 500000.
    if (static_cast<uint32_t>(w) < smallest) smallest = static_cast<uint32_t>(w);
  };
  for (auto& entry : states)
    if (entry.second) take(entry.second->restoreTimeout());
  if (CIpServComm_ConnectClient* c = connectClient()) take(c->wait);
  if (CIpServComm_LocationClient* c = locationClient()) take(c->wait);
  if (CIpServComm_GroupClient* c = groupClient()) take(c->wait);
  if (CIpServComm_StatusClient* c = statusClient()) take(c->wait);
  if (CIpServComm_NatDetect* c = natDetector()) take(c->timeLeft());
  // The panic-dial timer fires only in the timeout processing: while it runs, the loop
  // wakes up for it even when nothing else waits.
  if (panicTimer.running()) take(panicWait());
  // Nothing waits: the caller gets -1, and the member wait keeps its last value.
  if (!any) return -1;
  int32_t result = static_cast<int32_t>(smallest);
  // A wait of 0 becomes one second, so the loop sleeps instead of spinning. For this reason the
  // loop's wait can be longer than that of a state, which aStateIsDue makes up for.
  if (result <= 0) result = kSecondUs;
  wait = result;
  return result;
}

int32_t CIpTelephonyStateHdlr::panicWait() const {
  // The timer counts in whole seconds: due at 145 and now 100 gives 45, or 45000000 microseconds.
  // A timer already due gives one second instead of a zero or negative wait. With the 45-second
  // interval the product stays far below the 32-bit limit.
  const int32_t due = panicTimer.dueAt() - secondsSinceStart();
  return due > 0 ? due * kSecondUs : kSecondUs;
}

// ---- connection status and failure reports ----

int CIpTelephonyStateHdlr::connectionStatus(uint32_t status) {
  // Handled apart because the attempt is not over. In the by-name modes the host hears
  // kConnTryServer, matching queryFailed, which goes on through the server in these modes. The
  // mode stays unchanged, and no end is counted.
  if (status == kConnTimeoutPeerToServer) {
    const uint32_t reported =
        oneOf(mode, {kModeNameAgain, kModeByName, kModeByNameMulti}) ? kConnTryServer : status;
    logLink_.printf("CIpTelephonyStateHdlr:connectionStatus: %d\n", reported);
    notify(kNotifyConnectionStatus, &reported, sizeof reported, 0, 0);
    return 0;
  }
  logLink_.printf("CIpTelephonyStateHdlr:connectionStatus: %d\n", status);
  CIpServComm_ConnectClient* client = connectClient();
  const int32_t prior = client != nullptr ? client->priorContactCount : 0;
  switch (status) {
    case kConnTimeoutDisc:
    case kConnRelayCancelled:
    case kConnReject:
    case kConnRejectBusy:
    case kConnBye:
      // With an earlier contact on record, the first end in a multi mode is kept from the host and
      // only moves the mode to its single form. The next end then finds the single mode and is
      // reported, with the mode going to idle.
      if (mode == kModeByNameMulti && prior >= 1) {
        mode = kModeByName;
        return 0;
      }
      if (mode == kModeDirectMulti && prior >= 1) {
        mode = kModeDirect;
        return 0;
      }
      // A multi mode without an earlier contact is reported to the host as well, but keeps its
      // mode.
      if (mode != kModeByNameMulti && mode != kModeDirectMulti) mode = kModeIdle;
      break;
    case kConnConnectServer:
      if (mode == kModeIdle)
        mode = kModeConnectedFromIdle;
      else if (oneOf(mode, {2, 4, 5, 8, 9}))
        mode = kModeConnectedByUnit;
      break;
    case kConnConnectPeer:
      if (mode == kModeIdle) mode = kModeConnectedFromIdle;
      break;
    default: break;
  }
  notify(kNotifyConnectionStatus, &status, sizeof status, 0, 0);
  // The count lets endAllCalls see that the host has heard of an end. The range test relies on the
  // statuses from kConnTimeoutDisc to kConnBye having consecutive values that all stand for an
  // end.
  if (status == kConnIdle || (status >= kConnTimeoutDisc && status <= kConnBye)) ++endsReported_;
  // A rejection that arrives while the connect client is still busy also clears that client and
  // the panic dial, then reports kConnIdle by calling this method again. The recursion stops
  // there, since kConnIdle is not one of the statuses tested here. With an idle client the
  // rejection alone is reported.
  if ((status == kConnReject || status == kConnRejectBusy || status == kConnRejectIncompXmt) &&
      client != nullptr && client->state != CIpServComm_Client::IDLE) {
    logLink_.printf("!!! CIpTelephonyStateHdlr: Other peer rejected -> IDLE\n");
    mode = kModeIdle;
    callMade = 0;
    client->onResume();
    client->reset();
    panicArmed = 0;
    panicAttempts = panicAttemptsAllowed;
    connectionStatus(kConnIdle);
  }
  return 0;
}

int CIpTelephonyStateHdlr::queryFailed() {
  logLink_.printf("CIpTelephonyStateHdlr: Query failed %x\n", mode);
  CIpServComm_ConnectClient* client = connectClient();
  // A failed direct query of a by-name call is not the end: the connect client is asked to go
  // through the server, and its result is returned. In the other modes the host is told of the
  // timeout.
  if (client != nullptr && oneOf(mode, {kModeNameAgain, kModeByName, kModeByNameMulti}))
    return client->onConnectionRequestSrv(this, nullptr, nullptr);
  connectionStatus(kConnTimeoutPeer);
  return -1;
}

int CIpTelephonyStateHdlr::callSetupFailed() {
  logLink_.printf("CIpTelephonyStateHdlr: callSetupFailed %x\n", mode);
  connectionStatus(kConnTimeoutPeer);
  return -1;
}

uint32_t CIpTelephonyStateHdlr::connectFailed() {
  connectionStatus(kConnTimeoutPeer);
  return 0;
}

uint32_t CIpTelephonyStateHdlr::connectClientTimedout() {
  logLink_.printf("CIpTelephonyStateHdlr: connectClientTimedout %x\n", mode);
  connectionStatus(kConnTimeoutServer);
  // Set by hand after the report, because connectionStatus has no mode change for
  // kConnTimeoutServer.
  mode = kModeIdle;
  return 0;
}

void CIpTelephonyStateHdlr::makeConnectTimeoutErrorMessage() {
  // The block starts zeroed, so the two value words are sent as 0 when there is nothing to put in
  // them.
  uint32_t block[kRejectBlockSize / 4] = {};
  block[0] = kTimeoutReason;
  logLink_.printf("CIpTelephonyStateHdlr: makeConnectTimeoutErrorMessage: (reason=%ld)\n",
                  static_cast<long>(block[0]));
  notify(kNotifyPeerRejected, block, kRejectReportLength, 0, 0);
  connectionStatus(kConnTimeoutServer);
}

// Tells the host twice, in this order: first the reason with its values, then the connection
// status. The other form does the same with a fixed reason and no values.
void CIpTelephonyStateHdlr::makeConnectTimeoutErrorMessage(uint32_t reason, uint32_t value1,
                                                           uint32_t value2) {
  uint32_t block[kRejectBlockSize / 4] = {};
  block[0] = reason;
  if (value1 != 0) block[1] = value1;
  if (value2 != 0) block[2] = value2;
  logLink_.printf("CIpTelephonyStateHdlr: makeConnectTimeoutErrorMessage: (reason=%ld)\n",
                  static_cast<long>(reason));
  notify(kNotifyPeerRejected, block, kRejectReportLength, 0, 0);
  connectionStatus(kConnTimeoutServer);
}

// Sends the reason block alone. Without a call of connectionStatus, the mode, the panic dial and
// the count of reported ends remain unchanged, so the caller has to report the end of the call
// separately if there is one.
void CIpTelephonyStateHdlr::reportPeerRejected(uint32_t reason, uint32_t value1, uint32_t value2) {
  uint32_t block[kRejectReportLength / 4] = {reason, 0, 0};
  if (value1 != 0) block[1] = value1;
  if (value2 != 0) block[2] = value2;
  notify(kNotifyPeerRejected, block, kRejectReportLength, 0, 0);
}
