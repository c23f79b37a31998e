// A call state on the recording host, for the table tests of the call-state events and
// timeouts, with the seconds counter driven by hand. The call state is a direct call between this
// unit and one peer, with the peer also the current client.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/CIpRvcpMessage.h"
#include "app/telephony/base/TelephonyClock.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/handler/CIpTelephonyStateHdlr.h"
#include "tests/app/telephony/HandlerTestReader.h"
#include "tests/app/telephony/RecordingHost.h"

namespace calltest {

constexpr uint32_t kOwnIp = 0x0A000001;
constexpr uint16_t kOwnPort = 9150;
constexpr uint32_t kOwnSsrc = 0x11111111;
constexpr uint32_t kOwnRq = 0x0000ABCD;
constexpr uint32_t kPeerIp = 0x0A000002;
constexpr uint16_t kPeerPort = 9150;
constexpr uint16_t kPeerLocalPort = 9160;
constexpr uint32_t kPeerLocalIp = 0xC0A80002;
constexpr uint32_t kPeerSsrc = 0x22222222;
constexpr uint32_t kPeerRq = 0x00005678;
constexpr uint32_t kRelayIp = 0x0A0000F0;
constexpr uint16_t kRelayPort = 7000;
constexpr uint32_t kStrangerIp = 0x0A000009;
constexpr uint16_t kStrangerPort = 9999;
constexpr uint32_t kStrangerSsrc = 0x99999999;

constexpr int32_t kSecond = 1'000'000;

using qntest::SentDatagram;
using qntest::SentNotification;

// The shared recording host, with the views the call-state tables compare.
class RecordingCallHost : public qntest::RecordingHost {
 public:
  static constexpr int32_t kStatusNotification = 36;

  // Numbers of the notifications other than connection statuses.
  std::vector<int32_t> notificationNumbers() const {
    std::vector<int32_t> out;
    for (const SentNotification& n : notifications)
      if (n.number != kStatusNotification) out.push_back(n.number);
    return out;
  }
  // The connection statuses reported (notification 36), in order.
  std::vector<int64_t> statuses() const {
    std::vector<int64_t> out;
    for (const SentNotification& n : notifications)
      if (n.number == kStatusNotification) out.push_back(firstU32(n));
    return out;
  }
  const SentNotification* find(int32_t number) const {
    for (const SentNotification& n : notifications)
      if (n.number == number) return &n;
    return nullptr;
  }
  // The u32 at the start of a notification's data (the status of 36, the side of 5).
  static int64_t firstU32(const SentNotification& n) {
    if (n.data.size() < 4) return -1;
    uint32_t v = 0;
    std::memcpy(&v, n.data.data(), 4);
    return v;
  }
};

inline CIpClientData ownIdentity() {
  CIpClientData own = CIpClientData::defaultOwnIdentity();
  own.publicIp = kOwnIp;
  own.publicPort = kOwnPort;
  own.ssrc = kOwnSsrc;
  own.requestId = kOwnRq;
  copyField(own.name, CIpClientData::kNameSize, "studio-a");
  return own;
}

inline CIpClientData peerRecord() {
  CIpClientData p;
  p.publicIp = kPeerIp;
  p.publicPort = kPeerPort;
  p.localIp = kPeerLocalIp;
  p.localPort = kPeerLocalPort;
  p.ssrc = kPeerSsrc;
  p.requestId = kPeerRq;
  p.connectionType = CIpClientData::kConnectionDirect;
  return p;
}

class CallStateFixture : public testing::Test {
 protected:
  void SetUp() override {
    secondsSinceStart();
    clock.advance(100);
    fieldsOf(host).mode() = kModeIdle;
    identities.push_back(ownIdentity());
    call = std::make_unique<CIpTelephonyState>(fieldsOf(host).serverRecord(), identities);
    call->ownPort = kOwnPort;
    host.clearRecords();
  }
  // The call in state s with the peer taken (valid) and the peer as current client.
  void callIn(uint32_t s) {
    call->state = s;
    call->peer = peerRecord();
    call->peer.valid = 1;
    call->peer.callState = s;
    call->currentClient = peerRecord();
    call->currentClient.callState = s;
    call->setTimeout(-1);
    call->lastAlertTime = static_cast<uint32_t>(secondsSinceStart());
  }
  // The current client becomes another unit (a second caller).
  void strangerIsCurrent() {
    call->currentClient = CIpClientData{};
    call->currentClient.publicIp = kStrangerIp;
    call->currentClient.publicPort = kStrangerPort;
    call->currentClient.localPort = kStrangerPort;
    call->currentClient.ssrc = kStrangerSsrc;
    call->received.sourceIp = kStrangerIp;
    call->received.sourcePort = kStrangerPort;
  }

  qntest::ManualClock clock;
  RecordingCallHost host;
  std::vector<CIpClientData> identities;
  std::unique_ptr<CIpTelephonyState> call;
};

}  // namespace calltest
