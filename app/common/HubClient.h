// The frame of every process that talks to the hub as a client: the hub's port, the
// connect under the process's type of QNNclientType to the host of the -core option, the
// one receive rule (the hub's close announcement noted, datagrams too short to hold a
// message code skipped) and the notice to the hub. A process's own client derives from
// it and hands each message it receives to its parts. Not the hub's side (MyServer), and
// not a loop: the process runs its select loop and calls receive() when the socket is
// readable.
#pragma once

#include <cstdint>

#include "QNFTlib/corelink/QNTudpClient.h"

namespace QNNhub {
// The hub's UDP port on its host.
constexpr uint16_t kPort = 7999;
// How long a client waits for the hub's connect reply, per attempt.
constexpr int64_t kConnectTimeoutUs = 1'000'000;
}  // namespace QNNhub

class HubClient : public QNTudpClient {
 public:
  // The smallest message: its 32-bit code.
  static constexpr int kMinMessage = 4;

  // clientType: one of QNNclientType.
  explicit HubClient(int clientType) : clientType_(clientType) {}

  // Connects to the hub at host (a name or dotted quad) and kPort: 0, or a code of
  // QNTcorelinkErrors.h. A host that does not resolve fails as an unanswered connect.
  [[nodiscard]] int connectToHub(const char* host, int64_t timeoutUs = QNNhub::kConnectTimeoutUs);
  // Reads the next datagram: the message (cursor at its code) when it holds at least a
  // code, else null (a keep-alive, a short or foreign datagram, a receive error, the
  // hub's close, which serverClosed() then reports). With timeoutUs 0 it never waits:
  // a loop that drains the socket reads on until it is empty.
  QNTudpcommMsg* receive(int64_t timeoutUs = -1);
  bool serverClosed() const { return serverClosed_; }
  // Message 40 to the hub: the text for the unit's notices. 0, or a send code.
  [[nodiscard]] int sendNotice(const char* text);

 private:
  int clientType_;
  bool serverClosed_ = false;
};
