/*
 * Classifies the NAT by comparing the public address and port the server reports for requests sent
 * to different destinations, and also times the directory servers to sort them. One state machine
 * serves both jobs: onPublicAddress and onTimedout feed onClientPublicAdress, which takes the next
 * step according to state. A run goes from the test addresses to the public address, ping 1 and
 * ping 2; an unanswered ping 1 leads to the port test, an unanswered ping 2 to the address test.
 * state must be set before a request leaves, because GetPublicAdress and nextRequestId choose by
 * it.
 */
#include "app/telephony/directory/CIpServComm_NatDetect.h"

#include <algorithm>
#include <arpa/inet.h>

#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/IpText.h"
#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/directory/DirectoryHost.h"
#include "app/telephony/directory/HostNotification.h"

namespace {

constexpr const char* kTimerName = "NAT";

// Host-order address of a dotted text; 0 when it is none.
uint32_t addressOf(const std::string& text) {
  in_addr a{};
  // inet_pton returns 1 for a valid dotted address alone, so an empty text or a host name gives 0.
  // Its result is in network order, hence the ntohl.
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return 0;
  return ntohl(a.s_addr);
}

TelephonyLoggerClient& log() { return processLogLink(); }

// The first server of the handler's list, where the detection's requests go.
uint32_t firstServer(const DirectoryData& directory) {
  // An empty list and an unreadable address both give 0, so callers cannot tell the two apart.
  return directory.directoryServers.empty() ? 0
                                            : addressOf(directory.directoryServers.front().address);
}

}  // namespace

// directory is a reference into the handler's data, so the handler must outlive the detector.
CIpServComm_NatDetect::CIpServComm_NatDetect(DirectoryHost* handler, uint32_t ssrc)
    : handlerData(handler), directory(handler->directoryData()), ssrc(ssrc) {
  // The argument holds the address of this object, and start passes the timer a pointer to the
  // member itself; the detector must therefore stay in place while its timer is in use.
  timerArgument = {this, handler};
}

const char* CIpServComm_NatDetect::natTypeName(uint32_t type) {
  switch (type) {
    case NAT_TYPE_NONE: return "NAT_TYPE_NONE";
    case NAT_TYPE_NO_SECOND: return "NAT_TYPE_NO_SECOND";
    case NAT_TYPE_FULL_CONE: return "NAT_TYPE_FULL_CONE";
    case NAT_TYPE_IP_RESTRICTED: return "NAT_TYPE_IP_RESTRICTED";
    case NAT_TYPE_PORT_RESTRICTED: return "NAT_TYPE_PORT_RESTRICTED";
    case NAT_TYPE_SYMMETRIC1: return "NAT_TYPE_SYMMETRIC1";
    case NAT_TYPE_SYMMETRIC2: return "NAT_TYPE_SYMMETRIC2";
    default: return "NAT_TYPE_UNKNOWN";
  }
}

int CIpServComm_NatDetect::start(DirectoryHost* handler) {
  tries = kDefaultTries;
  // Zero stands for "no destination chosen yet": GetPublicAdress passes it on as it is, and
  // stepPort and switchAddress treat it as the first test address.
  destinationIp = 0;
  destinationPort = 0;
  if (state != NAT_STATE_IDLE) return kRefused;
  state = NAT_STATE_TEST_ADDRESSES;
  sendTestAddressRequest(handler);
  wait = kStepWait;
  tries = kDefaultTries;
  timer.stop();
  timerArgument = {this, handler};
  timer.setArgument(&timerArgument);
  timer.setCallback(&CIpServComm_NatDetect::onTimerNat);
  timer.start(kRerunInterval, kTimerName);
  return 0;
}

// A re-run begins at the public-address step, because the test addresses of the earlier run are
// still stored. It is skipped unless the detector is idle, so it cannot break into a detection or
// a server timing. destinationIp and destinationPort keep what the last run left in them.
void CIpServComm_NatDetect::onTimerNat(void* argument) {
  auto* arg = static_cast<TimerArgument*>(argument);
  if (arg == nullptr || arg->detector == nullptr || arg->handler == nullptr) return;
  CIpServComm_NatDetect& self = *arg->detector;
  log().printf("CIpServComm_NatDetect:pingAddress:(state=%d,ip=%s,%x)", self.state,
               self.currentServer.address.c_str(), self.destinationIp);
  if (self.state != NAT_STATE_IDLE) return;
  self.state = NAT_STATE_PUBLIC_ADDRESS;
  self.GetPublicAdress(arg->handler);
  self.wait = kStepWait;
  self.tries = kDefaultTries;
}

void CIpServComm_NatDetect::copyServerList(const std::vector<DirectoryServerEntry>& servers) {
  // serverTimingStep searches timingList between replies, so the list may not be exchanged while a
  // run is under way.
  if (state != NAT_STATE_IDLE) return;
  timingList.clear();
  for (const DirectoryServerEntry& server : servers)
    timingList.push_back(ServerTime{0, server.address, server.name});
}

int CIpServComm_NatDetect::startServerTimeDetect(DirectoryHost* handler) {
  if (state != NAT_STATE_IDLE || timingList.empty()) return kRefused;
  log().printf("CIpServComm_NatDetect::startServerTimeDetect(state=%d,list=%d)", state,
               static_cast<int>(timingList.size()));
  // The timing visits one server at a time, starting with the first. currentServer and state are
  // both set before GetPublicAdress, which takes its destination from the one and its branch from
  // the other.
  currentServer = timingList.front();
  state = NAT_STATE_SERVER_TIMING;
  GetPublicAdress(handler);
  return 0;
}

uint32_t CIpServComm_NatDetect::nextRequestId() {
  // Answers to an earlier request can still be on their way: to a run that a second
  // registration cut short, or to a ping sent again after its wait ran out. Each request
  // carries an id of its own, so such an answer is dropped as "Wrong request id" instead
  // of being read as the answer to the next step. The first request keeps the id the
  // detector was given; the public-address request of the host keeps its own.
  if (state != NAT_STATE_PUBLIC_ADDRESS_QUERY && requestsSent++ != 0) ++requestId;
  return requestId;
}

void CIpServComm_NatDetect::stopToIdle() {
  // A timing run is left to finish, since the handler's server list is refilled at its end.
  if (state == NAT_STATE_SERVER_TIMING) return;
  timer.stop();
  state = NAT_STATE_IDLE;
  wait = kStepWait;
  tries = kDefaultTries;
}

int CIpServComm_NatDetect::sendRequest(DirectoryHost* handler, uint16_t type, uint32_t ip,
                                       uint16_t port, bool withRequestId) {
  CIpRvcpMessage message;
  message.init(type, ssrc, true);
  if (withRequestId) {
    message.setTag(rvcp::kTagRQ);
    message.addUlong(nextRequestId());
  }
  message.scramble();
  return handler->sendDatagram(message.data(), static_cast<int>(message.length()), ip, port);
}

int CIpServComm_NatDetect::sendTestAddressRequest(DirectoryHost* handler) {
  // The ssrc is taken from the handler each time this request is sent, and the later requests of
  // the run use it. This request carries no request id; onTestAddresses relies on state instead to
  // ignore a repeated answer.
  ssrc = handler->sendSsrc();
  return sendRequest(handler, rvcp::kDirTestAddresses, firstServer(directory), 0, false);
}

int CIpServComm_NatDetect::GetPublicAdress(DirectoryHost* handler) {
  if (state == NAT_STATE_SERVER_TIMING) {
    // The clock is read before the datagram is built and sent, so that work counts as part of the
    // measured time.
    sendTimeMs = monotonicTimeMs();
    log().printf("CIpServComm_NatDetect:GetPublicAdress::measuretime (%d), ip=%s", state,
                 currentServer.address.c_str());
    return sendRequest(handler, rvcp::kDirPublicAddress, addressOf(currentServer.address), 0, true);
  }
  if (state == NAT_STATE_PUBLIC_ADDRESS_QUERY)
    return sendRequest(handler, rvcp::kDirPublicAddress, firstServer(directory), 0, true);
  // Detection steps share this line: stepPort and switchAddress change the destination between two
  // calls, and the answers are compared afterwards.
  return sendRequest(handler, rvcp::kDirPublicAddress, destinationIp, destinationPort, true);
}

int CIpServComm_NatDetect::sendPing1(DirectoryHost* handler) {
  return sendRequest(handler, rvcp::kDirPing1, firstServer(directory), 0, true);
}

int CIpServComm_NatDetect::sendPing2(DirectoryHost* handler) {
  return sendRequest(handler, rvcp::kDirPing2, firstServer(directory), 0, true);
}

int CIpServComm_NatDetect::sendNatReport(DirectoryHost* handler) {
  CIpRvcpMessage message;
  message.init(rvcp::kDirNatReport, ssrc, true);
  message.setTag(rvcp::kTagNT);
  // natType must be settled before this call; classify assigns it first.
  message.addUlong(natType);
  message.scramble();
  return handler->sendDatagram(message.data(), static_cast<int>(message.length()),
                               firstServer(directory), 0);
}

int CIpServComm_NatDetect::ProcessMessage(DirectoryHost* handler, const uint8_t* data, int length) {
  CIpRvcpMessage message;
  if (data == nullptr || length < 1 || !message.load(data, static_cast<size_t>(length))) {
    log().printf("Fatal error: Parsing failed");
    return kRefused;
  }
  switch (message.type()) {
    case rvcp::kDirTestAddressesReply: return onTestAddresses(handler, message);
    // The server asks for patience: the wait grows to 30 s while state and tries stay, so the
    // current step is kept.
    case rvcp::kDirWait: wait = kServerWait; return kHandled;
    case rvcp::kDirPublicAddressReply: return onPublicAddress(handler, message);
    default:
      log().printf("CIpServComm_NatDetect::Unknown(%d)", message.type());
      wait = -1;
      state = NAT_STATE_IDLE;
      return kHandled;
  }
}

int CIpServComm_NatDetect::onTestAddresses(DirectoryHost* handler, CIpRvcpMessage& message) {
  // Fields are read into a local first, so a message with a missing field leaves the stored test
  // addresses as they were. The chain stops at the first field that is missing and logs that one.
  TestAddresses read;
  const char* missing = nullptr;
  if (!message.getUlong(rvcp::kTagI1, &read.ip1))
    missing = "Server message corrupted: no ip1";
  else if (!message.getU16(rvcp::kTagP1, &read.port1))
    missing = "Server message corrupted: no port1";
  else if (!message.getU16(rvcp::kTagP2, &read.port2))
    missing = "Server message corrupted: no port2";
  else if (!message.getUlong(rvcp::kTagI2, &read.ip2))
    missing = "Server message corrupted: no ip2";
  else if (!message.getU16(rvcp::kTagP3, &read.port3))
    missing = "Server message corrupted: no port3";
  else if (!message.getU16(rvcp::kTagP4, &read.port4))
    missing = "Server message corrupted: no port4";
  if (missing != nullptr) {
    log().printf("Error: %s", missing);
    return kRefused;
  }
  testAddresses = read;
  log().printf("ip1=%s, ip2=%s, prt1=%d, prt2=%d, prt3=%d, prt4=%d", ipText(read.ip1),
               ipText(read.ip2), read.port1, read.port2, read.port3, read.port4);
  // The addresses are stored in any state, but they move the run on in this one alone; a second
  // copy of the reply sends no second public-address request.
  if (state == NAT_STATE_TEST_ADDRESSES) {
    state = NAT_STATE_PUBLIC_ADDRESS;
    GetPublicAdress(handler);
    wait = kStepWait;
    tries = kDefaultTries;
  }
  return kHandled;
}

int CIpServComm_NatDetect::onPublicAddress(DirectoryHost* handler, CIpRvcpMessage& message) {
  uint32_t received = 0;
  if (!message.getUlong(rvcp::kTagRQ, &received)) {
    log().printf("Error: %s", "Server message corrupted: no request id");
    return kRefused;
  }
  // A reply that belongs to an earlier request is refused here, before it can be taken as the
  // answer to the current step.
  if (received != requestId) {
    log().printf("Wrong request id");
    return kRefused;
  }
  uint32_t ip = 0;
  uint16_t port = 0;
  if (!message.getUlong(rvcp::kTagIP, &ip)) {
    log().printf("Error: %s", "Server message corrupted: no ip1");
    return kRefused;
  }
  if (!message.getU16(rvcp::kTagPT, &port)) {
    log().printf("Error: %s", "Server message corrupted: no port1");
    return kRefused;
  }
  // Address and port are stored together once both have been read, so a half-readable reply cannot
  // mix with the previous one.
  replyIp = ip;
  replyPort = port;
  onClientPublicAdress(handler);
  return kHandled;
}

// Advances the run by one step from replyIp and replyPort. onTimedout calls it as well, without a
// new reply, and then the values of the last answer are used again. tries is not refilled here, so
// the public-address step and both pings draw on the same budget.
int CIpServComm_NatDetect::onClientPublicAdress(DirectoryHost* handler) {
  switch (state) {
    case NAT_STATE_PUBLIC_ADDRESS:
    case NAT_STATE_PING1: {
      // The address seen last is the reference: the public-address request's when ping 1
      // stays unanswered, ping 1's otherwise.
      firstIp = replyIp;
      firstPort = replyPort;
      const bool toPing1 = state == NAT_STATE_PUBLIC_ADDRESS;
      state = toPing1 ? NAT_STATE_PING1 : NAT_STATE_PING2;
      if (toPing1)
        sendPing1(handler);
      else
        sendPing2(handler);
      wait = kStepWait;
      break;
    }
    case NAT_STATE_PING2: classify(handler, NAT_TYPE_FULL_CONE, NAT_TYPE_NONE); break;
    case NAT_STATE_PORT_TEST:
      classify(handler, NAT_TYPE_PORT_RESTRICTED, NAT_TYPE_SYMMETRIC1);
      break;
    case NAT_STATE_ADDRESS_TEST:
      classify(handler, NAT_TYPE_IP_RESTRICTED, NAT_TYPE_SYMMETRIC2);
      break;
    case NAT_STATE_SERVER_TIMING: serverTimingStep(handler); break;
    case NAT_STATE_IDLE: report(handler); break;
    default: break;
  }
  return 0;
}

void CIpServComm_NatDetect::classify(DirectoryHost* handler, uint32_t whenEqual,
                                     uint32_t otherwise) {
  // Both address and port must match. In the port test an equal pair gives
  // NAT_TYPE_PORT_RESTRICTED and a different one NAT_TYPE_SYMMETRIC1, since a symmetric NAT uses a
  // separate outside mapping for each destination.
  natType = replyIp == firstIp && replyPort == firstPort ? whenEqual : otherwise;
  wait = -1;
  log().printf("NAT type: %s", natTypeName(natType));
  sendNatReport(handler);
  // The run is closed before the host hears of it, so a start called from within the notification
  // is not refused.
  state = NAT_STATE_IDLE;
  report(handler);
}

void CIpServComm_NatDetect::report(DirectoryHost* handler) {
  // The notification points at this local copy, which is valid until report returns. After a
  // server timing the type told is the one of the last detection.
  uint32_t type = natType;
  HostNotification notification;
  notification.number = kNotifyNatType;
  notification.data = &type;
  notification.length = sizeof type;
  handler->notifyHost(notification);
  handler->setOwnNatType(natType);
  handler->setNatDetected();
}

void CIpServComm_NatDetect::serverTimingStep(DirectoryHost* handler) {
  const uint64_t now = monotonicTimeMs();
  // The difference below is unsigned: a send time later than now would come out as a huge
  // interval, so the timing ends here instead.
  if (now < sendTimeMs) {
    state = NAT_STATE_IDLE;
    report(handler);
    return;
  }
  const uint64_t elapsed = now - sendTimeMs;
  const uint32_t time = elapsed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(elapsed);
  // The place in the list is found by address, so each address must stand in timingList once; a
  // second copy would lead back to the first one.
  auto entry = std::find_if(timingList.begin(), timingList.end(), [&](const ServerTime& e) {
    return e.address == currentServer.address;
  });
  if (entry != timingList.end()) {
    entry->timeMs = time;
    log().printf("CIpServComm_NatDetect:onClientPublicAdress:(state=%d,ip=%s,tdiff=%u) ", state,
                 currentServer.address.c_str(), time);
    ++entry;
    if (entry != timingList.end()) {
      currentServer = *entry;
      log().printf("CIpServComm_NatDetect::onClientPublicAdress:ip=%s",
                   currentServer.address.c_str());
      GetPublicAdress(handler);
      return;
    }
  }
  // A stable sort keeps the earlier order among equal times: 80, 20 and 80 ms give the second, the
  // first, then the third server.
  std::stable_sort(timingList.begin(), timingList.end(),
                   [](const ServerTime& a, const ServerTime& b) { return a.timeMs < b.timeMs; });
  handler->clearServerList();
  for (const ServerTime& server : timingList)
    handler->addServer(server.address.c_str(), server.name.c_str());
  log().printf("CIpServComm_NatDetect::onClientPublicAdress::Filled list (%d)",
               static_cast<int>(timingList.size()));
  handler->logServerList();
  state = NAT_STATE_IDLE;
  report(handler);
}

void CIpServComm_NatDetect::check() {
  wait = -1;
  timer.check();
}

void CIpServComm_NatDetect::stepPort() {
  const TestAddresses& t = testAddresses;
  uint16_t& port = destinationPort;
  if (destinationIp == t.ip1 || destinationIp == 0) {
    // With port1 = 5000 and port2 = 5002 the port goes from 0 to 5002, then 5000, 5001 and 5002
    // again. A port outside the range stays as it is.
    if (port == 0)
      port = t.port2;
    else if (port >= t.port1 && port < t.port2)
      port = static_cast<uint16_t>(port + 1);
    else if (port == t.port2)
      port = t.port1;
  } else {
    // At the second address the port starts at port3 and climbs to port4, where no branch matches
    // and it stays.
    if (port == 0)
      port = t.port3;
    else if (port >= t.port3 && port < t.port4)
      port = static_cast<uint16_t>(port + 1);
  }
}

void CIpServComm_NatDetect::switchAddress() {
  // A destination of 0 counts as the first address, so the first switch goes to ip2 with port3 and
  // the next one back to ip1 with port1.
  const bool fromFirst = destinationIp == testAddresses.ip1 || destinationIp == 0;
  destinationIp = fromFirst ? testAddresses.ip2 : testAddresses.ip1;
  destinationPort = fromFirst ? testAddresses.port3 : testAddresses.port1;
}

void CIpServComm_NatDetect::onTimedout(DirectoryHost* handler) {
  --tries;
  // A server that does not answer is timed with the time elapsed so far, whatever the
  // tries say.
  if (state == NAT_STATE_SERVER_TIMING) {
    onClientPublicAdress(handler);
    check();
    return;
  }
  // Starting from 5 tries, the first four timeouts are handled here and the fifth, which brings
  // tries to 0, goes to the second switch.
  if (tries != 0) {
    switch (state) {
      case NAT_STATE_TEST_ADDRESSES:
        sendTestAddressRequest(handler);
        check();
        break;
      case NAT_STATE_PUBLIC_ADDRESS:
        GetPublicAdress(handler);
        check();
        break;
      case NAT_STATE_PING1:
        // Stepping state back makes onClientPublicAdress repeat its transition: it returns to
        // NAT_STATE_PING1 and sends ping 1 again. The ping 2 case below uses the same turn.
        state = NAT_STATE_PUBLIC_ADDRESS;
        onClientPublicAdress(handler);
        break;
      case NAT_STATE_PING2:
        state = NAT_STATE_PING1;
        onClientPublicAdress(handler);
        break;
      case NAT_STATE_PORT_TEST:
      case NAT_STATE_ADDRESS_TEST:
        // A test without an answer ends the run without classify, so natType keeps its value and
        // no report goes out. The tests begin with tries at 0 and the next timeout makes it -1,
        // which is why they are handled in this switch.
        state = NAT_STATE_IDLE;
        check();
        break;
      default: check(); break;
    }
    return;
  }
  switch (state) {
    case NAT_STATE_PUBLIC_ADDRESS:
      state = NAT_STATE_IDLE;
      check();
      break;
    case NAT_STATE_PING1:
      // Ping 1 stayed unanswered. The public address is asked for again through another
      // destination port, and the reply is compared with firstIp and firstPort.
      stepPort();
      state = NAT_STATE_PORT_TEST;
      GetPublicAdress(handler);
      check();
      break;
    case NAT_STATE_PING2:
      // Ping 2 stayed unanswered, so the same comparison is made with the other test address as
      // destination.
      switchAddress();
      state = NAT_STATE_ADDRESS_TEST;
      GetPublicAdress(handler);
      check();
      break;
    default:
      tries = 1;
      state = NAT_STATE_IDLE;
      check();
      break;
  }
}
