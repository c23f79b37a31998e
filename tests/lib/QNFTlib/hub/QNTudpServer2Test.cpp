/*
 * Runs one hub with relaying on and then off. With it on, a message sent to type 7 reaches that
 * client with the sender's type as source; with it off, the server's own handler gets it. Server
 * and clients share one process, so a helper thread pumps the server while the main thread blocks
 * in connect.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/hub/QNTudpServer2.h"
#include "QNFTlib/hub/QNTudpServerCli2.h"

namespace {

class HandlingServer : public QNTudpServer2 {
 public:
  explicit HandlingServer(bool relay) : QNTudpServer2(relay) {}
  std::vector<int> handledFrom;
  // Handles the datagrams of a few rounds of waiting.
  void pump(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) onDatagram(1, 20'000);
  }

 protected:
  bool acceptClient(int clientType, const QNTsockAddr&) override { return clientType != 9; }
  int onMessage(QNTudpServerCli2& client, QNTudpcommMsg&) override {
    handledFrom.push_back(client.clientType());
    return 0;
  }
};

TEST(QNTudpServer2, RelaysToATypeWithTheSendersTypeAsSource) {
  for (bool relay : {true, false}) {
    SCOPED_TRACE(relay);
    HandlingServer server(relay);
    ASSERT_EQ(0, server.listen(0));
    const QNTsockAddr hub = QNTsockAddr::loopbackIPv4(server.socket().getLocalAddr().port());
    QNTudpClient a(nullptr);
    QNTudpClient b(nullptr);
    QNTudpClient refused(nullptr);
    // The server answers from this thread between the clients' steps.
    std::vector<int> results;
    // Type 9 is turned down by acceptClient, so its connect must give -8393. Joining before the
    // next client starts keeps the server in one thread at a time.
    for (auto [client, type] : {std::pair{&a, 3}, std::pair{&b, 7}, std::pair{&refused, 9}}) {
      std::thread answer([&server] { server.pump(); });
      const int result = client->connect(hub, type, 500'000);
      answer.join();
      results.push_back(result);
    }
    EXPECT_EQ((std::vector<int>{0, 0, -8393}), results);

    QNTudpClient::TxMsg& msg = a.newMsg();
    msg.putU32(77);
    ASSERT_EQ(0, msg.send(7));
    server.pump(1);
    if (relay) {
      // 4 is the size of the one value put in by putU32.
      ASSERT_EQ(4, b.waitMsg(500'000));
      EXPECT_EQ(3, QNTudpClient::headerOf(b.rxMsg()).source);
      EXPECT_TRUE(server.handledFrom.empty());
    } else {
      EXPECT_EQ(std::vector<int>{3}, server.handledFrom);
    }
  }
}

}  // namespace
