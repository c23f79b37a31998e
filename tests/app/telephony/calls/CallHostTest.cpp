// A call state against a stand-in of its host alone (no call handler): a BYE in a running
// call is answered, the host's call is stopped and the end reported, all through the
// host's operations.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/calls/CIpTelephonyState.h"
#include "app/telephony/calls/CallHost.h"
#include "tests/app/telephony/CallStateFixture.h"
#include "tests/app/telephony/RecordingHost.h"

namespace {

using namespace calltest;

// Replaces the host with plain recorders: datagrams, notification numbers and connection statuses
// go into three public vectors in the order they arrive, while the other operations return zero,
// an empty record or a member object. A test can therefore run one call event and read off what
// left the call. The two references returned point at members, so they are valid only as long as
// this object lives.
class StandInCallHost : public CallHost {
 public:
  int sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) override {
    // Both ways of sending end in the same list; a datagram sent without a local port is recorded
    // with localPort 0, which tells the two apart.
    return sendDatagramFrom(data, length, ip, port, 0);
  }
  int sendDatagramFrom(const uint8_t* data, int length, uint32_t ip, uint16_t port,
                       uint16_t localPort) override {
    qntest::SentDatagram sent;
    // The bytes are copied, so the caller's buffer need only stay valid during the call.
    sent.bytes.assign(data, data + length);
    sent.ip = ip;
    sent.port = port;
    sent.localPort = localPort;
    datagrams.push_back(sent);
    // Returning the full length reports the whole datagram as sent.
    return length;
  }
  int notifyHost(const HostNotification& n) override {
    // Only the number is kept; a test that needs the notification's data or address has to record
    // more here.
    notes.push_back(n.number);
    return 0;
  }
  int connectionStatus(uint32_t status) override {
    statuses.push_back(status);
    return 0;
  }
  TelephonyLoggerClient& logLink() override { return link_; }
  uint32_t serverAddress(uint32_t) override { return 0; }
  uint32_t directorySsrcValue() const override { return 0; }
  CIpClientData templateRecord() const override { return CIpClientData{}; }
  int queryFailed() override { return 0; }
  int callSetupFailed() override { return 0; }
  uint32_t connectFailed() override { return 0; }
  void makeConnectTimeoutErrorMessage() override {}
  void suspendConnectClient() override {}
  void resumeConnectClient() override {}
  uint32_t cancelPanicDial() override { return 0; }
  uint32_t connectClientTimedout() override { return 0; }
  int connectIp(const char*, const char*, uint32_t, uint16_t, uint32_t, uint16_t) override {
    return 0;
  }
  uint32_t send_fwd_request(const CIpClientData&) override { return 0; }
  int connect_by_server(const char*, const char*, uint32_t, uint16_t, uint32_t, uint16_t,
                        uint32_t) override {
    return 0;
  }
  int receivedContactData(const char*, const char*, uint32_t, uint16_t) override { return 0; }
  uint32_t sendSsrc() override { return kOwnSsrc; }
  void setSelf(const std::vector<CIpClientData>&) override {}
  int startNatDetection() override { return 0; }
  void setNatDetected() override {}
  void setOwnNatType(uint32_t) override {}
  void logServerList() override {}
  void clearServerList() override {}
  int addServer(const char*, const char*) override { return 0; }
  DirectoryData& directoryData() override { return directory_; }

  std::vector<qntest::SentDatagram> datagrams;
  std::vector<int32_t> notes;
  std::vector<uint32_t> statuses;

 private:
  TelephonyLoggerClient link_;
  DirectoryData directory_;
};

// Sets up a running call by hand and ends it with one event. No datagram is parsed, so the records
// that the event works on must be filled in first.
TEST(CallHostStandIn, AByeInARunningCallLeavesThroughTheHostAlone) {
  qntest::ManualClock clock;
  StandInCallHost host;
  ServerRecord server;
  const std::vector<CIpClientData> identities{ownIdentity()};
  CIpTelephonyState call(server, identities);
  call.ownPort = kOwnPort;
  // The state is held in three places, the call, its peer and the current client, and all three
  // are set alike so that they agree on a running call.
  call.state = CC_ACCEPT;
  call.peer = peerRecord();
  call.peer.valid = 1;
  call.peer.callState = CC_ACCEPT;
  call.currentClient = peerRecord();
  call.currentClient.callState = CC_ACCEPT;

  call.onBye(host);

  // An assertion that stops the test, because the next lines index the first datagram.
  ASSERT_EQ(1u, host.datagrams.size());
  EXPECT_EQ(rvcp::kBye, host.datagrams[0].type());
  EXPECT_EQ(kPeerIp, host.datagrams[0].ip);
  EXPECT_EQ(kPeerPort, host.datagrams[0].port);
  EXPECT_EQ(std::vector<int32_t>{6}, host.notes);  // the host stops the call's media
  EXPECT_EQ(std::vector<uint32_t>{kConnBye}, host.statuses);
  EXPECT_EQ(CC_IDLE, call.state);
  // The peer's record stays in place; clearing its valid flag is what ends the call.
  EXPECT_EQ(0, call.peer.valid);
}

}  // namespace
