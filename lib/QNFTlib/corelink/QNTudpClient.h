// The client end of the core link: connects to the hub under the process's client
// type, sends messages to the hub, to a process type or to one connection, receives
// messages, answers the hub's keep-alives and counts the hub's lost packets. Driven
// from the process's select loop (register getFd(), call waitMsg() when readable).
// Not the hub's side, and not thread-safe: one thread uses a client.
//
// The hub answers from a socket of its own for each connection, so the client takes
// the port that the connect reply came from as the hub's second port; datagrams from
// any other address or port are ignored.
#pragma once

#include <cstdint>
#include <memory>

#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/net/QNTudpSocket.h"

class QNTudpClient {
 public:
  // The transmit message, which can send itself through its client.
  class TxMsg : public QNTudpcommMsg {
   public:
    explicit TxMsg(QNTudpClient& client);
    [[nodiscard]] int send(int destination);

   private:
    QNTudpClient* client_;
  };

  static constexpr int kHeaderSize = QNTudpcommHeader::kSize;
  static constexpr int kMsgCapacity = 4000;
  static constexpr int kMaxReceivedPayload = 70000;
  static constexpr int kConnectAttempts = 3;

  // Without a receive message of the caller's (header room 8) the client makes its own.
  explicit QNTudpClient(QNTudpcommMsg* rxMsg = nullptr);
  ~QNTudpClient();
  QNTudpClient(const QNTudpClient&) = delete;
  QNTudpClient& operator=(const QNTudpClient&) = delete;

  // Time-outs in microseconds, per attempt; negative waits without limit. 0 when
  // connected, else a code of QNTcorelinkErrors.h.
  [[nodiscard]] int connect(const QNTsockAddr& hub, int clientType, int64_t timeoutUs);
  void disconnect();
  // The socket while connected, else -1.
  int getFd() const;
  // The emptied transmit message, for filling.
  TxMsg& newMsg();
  // As a data packet to 0 (the hub), a client type, or the negative serial of a
  // connection. 0, or -8399, -8392, -8391 (an overflowed message), -8395.
  [[nodiscard]] int sendMsg(QNTudpcommMsg& msg, int destination);
  // Writes the header into msg's header room and sends header and payload at once.
  int sendPacket(QNTudpcommMsg& msg, int type, int destination);
  // One datagram into msg, within timeoutUs, which is reduced by the time spent. The
  // datagram length, 0 for an ignored datagram, -8390 or -8396.
  int receivePacket(QNTudpcommMsg& msg, int64_t& timeoutUs);
  // The payload length of the next data packet (in rxMsg(), cursor 0), or a negative
  // code; keep-alives are answered on the way.
  int waitMsg(int64_t timeoutUs);

  // The header of the datagram last received into msg.
  static QNTudpcommHeader headerOf(const QNTudpcommMsg& msg);

  QNTudpcommMsg& rxMsg() { return *rxMsg_; }
  bool isConnected() const { return slot_ >= 0; }
  int slot() const { return slot_; }
  uint32_t clientType() const { return clientType_; }
  uint32_t lostPackets() const { return lostPackets_; }
  uint32_t expectedSequence() const { return expectedSequence_; }
  uint32_t txSequence() const { return txSequence_; }
  uint64_t lastKeepAliveAnswer() const { return lastKeepAliveAnswer_; }

 private:
  int attemptConnect(const QNTsockAddr& hub, int64_t timeoutUs);
  int readConnectReply(int received);
  bool fromHub(const QNTsockAddr& sender) const;
  void countSequence(uint16_t sequence);
  QNTudpcommHeader nextHeader(int type, int destination);
  int sendControl(int type);
  void answerKeepAlive();

  QNTudpSocket socket_;
  uint32_t txSequence_ = 0;
  uint32_t expectedSequence_ = 0;
  uint32_t lostPackets_ = 0;
  int32_t slot_ = -1;
  uint32_t clientType_ = 0;
  uint64_t lastKeepAliveAnswer_ = 0;
  std::unique_ptr<QNTudpcommMsg> ownRxMsg_;
  QNTudpcommMsg* rxMsg_;
  TxMsg txMsg_;
  QNTsockAddr hub_;
  // The port of the hub's connection socket, learnt from the connect reply (0: none).
  uint16_t hubReplyPort_ = 0;
  bool awaitingReply_ = false;
};
