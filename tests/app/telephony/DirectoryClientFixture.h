// A fixture for one directory client under test: a recording handler with its own
// directory data, the client made with an SSRC and one directory server, and the feed
// of a reply built field by field.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingHost.h"
#include "app/telephony/directory/DirectoryData.h"

namespace qntest {

template <class Client, uint32_t kSsrc>
class DirectoryClientFixture : public testing::Test {
 protected:
  void SetUp() override {
    handler = std::make_unique<RecordingHost>();
    client = std::make_unique<Client>(handler.get(), kSsrc);
    handler->directoryData().directoryServers.push_back({"192.0.2.1", "tavix"});
  }
  void TearDown() override {
    client.reset();
    handler.reset();
  }
  // The client's result for the reply.
  int feed(Datagram reply) {
    const std::vector<uint8_t> bytes = reply.build();
    return client->ProcessMessage(handler.get(), bytes.data(), static_cast<int>(bytes.size()));
  }
  CIpTelephonyStateHdlr* h() { return handler.get(); }
  // The handler's directory data, which the client works on.
  DirectoryData& directory() { return handler->directoryData(); }

  std::unique_ptr<RecordingHost> handler;
  std::unique_ptr<Client> client;
};

}  // namespace qntest
