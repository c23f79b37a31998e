// A fixture for one directory client under test: the process-wide directory data emptied
// before and after, a recording handler, the client made with an SSRC and one directory
// server, and the feed of a reply built field by field.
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
    resetDirectoryData();
    handler = std::make_unique<RecordingHost>();
    client = std::make_unique<Client>(handler.get(), kSsrc);
    directoryServers.push_back({"192.0.2.1", "tavix"});
  }
  void TearDown() override {
    client.reset();
    handler.reset();
    resetDirectoryData();
  }
  // The client's result for the reply.
  int feed(Datagram reply) {
    const std::vector<uint8_t> bytes = reply.build();
    return client->ProcessMessage(handler.get(), bytes.data(), static_cast<int>(bytes.size()));
  }
  CIpTelephonyStateHdlr* h() { return handler.get(); }

  std::unique_ptr<RecordingHost> handler;
  std::unique_ptr<Client> client;
};

}  // namespace qntest
