// The directory clients against a stand-in of their host alone (no call handler): the
// location client's request leaves through the host's datagram operation and its
// reply through the host's notification.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "app/telephony/directory/CIpServComm_LocationClient.h"
#include "app/telephony/directory/DirectoryData.h"
#include "app/telephony/directory/DirectoryHost.h"
#include "tests/app/telephony/RecordingHost.h"

namespace {

constexpr uint32_t kSsrc = 0x10CA7105;
constexpr uint32_t kAddress = 0xCB007107;  // 203.0.113.7

class StandInHost : public DirectoryHost {
 public:
  // Copies the bytes, because the caller's buffer need not outlive the call, and returns the full
  // length as a complete send would.
  int sendDatagram(const uint8_t* data, int length, uint32_t ip, uint16_t port) override {
    qntest::SentDatagram sent;
    sent.bytes.assign(data, data + length);
    sent.ip = ip;
    sent.port = port;
    datagrams.push_back(sent);
    return length;
  }
  // Keeps just the number, so a test can check which notifications came and in what order, but not
  // what they carried.
  int notifyHost(const HostNotification& n) override {
    notes.push_back(n.number);
    return 0;
  }
  int connectionStatus(uint32_t) override { return 0; }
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
  uint32_t sendSsrc() override { return kSsrc; }
  void setSelf(const std::vector<CIpClientData>&) override {}
  int startNatDetection() override { return 0; }
  void setNatDetected() override {}
  void setOwnNatType(uint32_t) override {}
  void logServerList() override {}
  void clearServerList() override {}
  int addServer(const char*, const char*) override { return 0; }
  DirectoryData& directoryData() override { return directory; }

  // The stand-in's own directory data.
  DirectoryData directory;
  std::vector<qntest::SentDatagram> datagrams;
  std::vector<int32_t> notes;
};

TEST(DirectoryHost, TheLocationClientAsksAndReportsThroughTheHostAlone) {
  StandInHost host;
  // The server must be listed before the first request, which takes its destination from here.
  host.directoryData().directoryServers.push_back({"192.0.2.1", "tavix"});
  {
    CIpServComm_LocationClient client(&host, kSsrc);
    ASSERT_EQ(0, client.onLocation(&host, kAddress));
    ASSERT_EQ(1u, host.datagrams.size());
    EXPECT_EQ(11009, host.datagrams[0].type());
    EXPECT_EQ(kAddress, host.datagrams[0].u32(rvcp::tag('I', 'P')));
    EXPECT_EQ(0xC0000201u, host.datagrams[0].ip);  // the directory server
    // The answer for the address asked for ends the request with notification 23.
    ASSERT_EQ(0, client.onLocation(&host, kAddress));
    // Comparing the whole list also shows that the first onLocation call reported nothing.
    EXPECT_EQ(std::vector<int32_t>{CIpServComm_LocationClient::kNotifyLocation}, host.notes);
  }
}

}  // namespace
