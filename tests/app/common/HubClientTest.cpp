// The hub-client frame against the built hub: the connect under the client type, the
// messages handed on with their code, the notice, and the hub's close noted.
#include <chrono>
#include <poll.h>
#include <string>

#include <gtest/gtest.h>

#include "app/common/HubClient.h"
#include "app/common/SharedNames.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/Wait.h"

namespace {

using qntest::u32;

bool readable(const HubClient& client, int timeoutMs) {
  pollfd p{client.getFd(), POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1;
}

// The next message of that code, others passed by; its code is read.
bool nextWithCode(HubClient& client, uint32_t code) {
  for (int i = 0; i < 50 && readable(client, 2000); ++i) {
    QNTudpcommMsg* msg = client.receive();
    uint32_t got = 0;
    if (msg != nullptr && msg->getU32(got) && got == code) return true;
  }
  return false;
}

void send(QNTudpClient& client, int destination, const std::string& payload) {
  QNTudpcommMsg& msg = client.newMsg();
  msg.putBlock(payload.data(), static_cast<int>(payload.size()));
  ASSERT_EQ(0, client.sendMsg(msg, destination));
}

TEST(HubClient, ConnectsByItsTypeTakesMessagesAndNotesTheHubsClose) {
  QN_IN_PRIVATE_NETWORK();
  qntest::CoreUnit unit;
  HubClient client(QNNclientType::kStorage);
  ASSERT_EQ(0, client.connectToHub("127.0.0.1"));
  EXPECT_EQ(static_cast<uint32_t>(QNNclientType::kStorage), client.clientType());
  auto shell = unit.attach(qntest::kShell);
  auto ui = unit.attach(qntest::kUI);

  // A message for the storage type reaches the client with its code.
  send(*shell, qntest::kStorage, u32(107) + u32(5));
  EXPECT_TRUE(nextWithCode(client, 107));
  EXPECT_FALSE(client.serverClosed());

  // The notice reaches the other clients as message 40 with its text.
  ASSERT_EQ(0, client.sendNotice("frame notice"));
  std::string notice;
  EXPECT_TRUE(qntest::waitUntil("the notice at the UI client", [&] {
    notice = qntest::nextMessage(*ui, 200);
    return notice.size() > 4 && qntest::readU32(notice) == 40;
  }));
  EXPECT_NE(std::string::npos, notice.find("frame notice"));

  // The hub's shutdown ends the link: no message, and the close is noted.
  send(*shell, 0, u32(1));
  EXPECT_TRUE(qntest::waitUntil(
      "the hub's close",
      [&] {
        if (readable(client, 100)) (void)client.receive();
        return client.serverClosed();
      },
      std::chrono::seconds(10)));
}

TEST(HubClient, AHostThatDoesNotResolveFailsAsAnUnansweredConnect) {
  QN_IN_PRIVATE_NETWORK();
  HubClient client(QNNclientType::kHardware);
  EXPECT_NE(0, client.connectToHub("no-such-host.invalid", 20'000));
  EXPECT_FALSE(client.isConnected());
  EXPECT_EQ(-1, client.getFd());
}

}  // namespace
