/*
 * Runs the client end of a datagram link: connect() opens a socket and takes a slot from the hub's
 * reply, sendMsg() and waitMsg() then exchange data packets, and disconnect() gives the slot up. A
 * non-negative slot_ marks the connection. Outgoing packets take their header from nextHeader(),
 * so data and control packets share one sequence; incoming ones pass through receivePacket(),
 * which filters by sender and counts losses.
 */
#include "QNFTlib/corelink/QNTudpClient.h"

#include <algorithm>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTcorelinkErrors.h"

namespace E = QNNcorelinkError;

QNTudpClient::TxMsg::TxMsg(QNTudpClient& client)
    : QNTudpcommMsg(kHeaderSize, kMsgCapacity), client_(&client) {}

int QNTudpClient::TxMsg::send(int destination) { return client_->sendMsg(*this, destination); }

// Only the pointer to a caller's message is kept, so that message must outlive the client.
QNTudpClient::QNTudpClient(QNTudpcommMsg* rxMsg) : rxMsg_(rxMsg), txMsg_(*this) {
  if (!rxMsg_) {
    ownRxMsg_ = std::make_unique<QNTudpcommMsg>(kHeaderSize, kMsgCapacity);
    rxMsg_ = ownRxMsg_.get();
  }
}

QNTudpClient::~QNTudpClient() { disconnect(); }

int QNTudpClient::getFd() const { return slot_ >= 0 ? socket_.descriptor() : -1; }

QNTudpClient::TxMsg& QNTudpClient::newMsg() {
  txMsg_.setLength(0);
  return txMsg_;
}

QNTudpcommHeader QNTudpClient::headerOf(const QNTudpcommMsg& msg) {
  if (!msg.storage() || msg.headerSize() < kHeaderSize) return {};
  return QNTudpcommHeader::readFrom(msg.storage() + msg.headerSize() - kHeaderSize);
}

QNTudpcommHeader QNTudpClient::nextHeader(int type, int destination) {
  QNTudpcommHeader h;
  h.slot = slot_ < 0 ? QNTudpcommHeader::kNoSlot : static_cast<uint8_t>(slot_);
  h.type = static_cast<uint8_t>(type);
  // The counter is 32 bits wide but goes out modulo 65536, so 65535 is followed by 0.
  h.sequence = static_cast<uint16_t>(txSequence_++);
  h.source = static_cast<uint16_t>(clientType_);
  h.destination = static_cast<uint16_t>(destination);
  return h;
}

int QNTudpClient::sendPacket(QNTudpcommMsg& msg, int type, int destination) {
  if (msg.headerSize() < kHeaderSize || (!msg.storage() && !msg.reserve(1))) return E::kSendFailed;
  // The header goes directly before the payload, so both leave as one contiguous block without
  // copying the payload.
  uint8_t* at = msg.storage() + msg.headerSize() - kHeaderSize;
  nextHeader(type, destination).writeTo(at);
  const int size = kHeaderSize + msg.length();
  return socket_.sendDatagram(at, size) == size ? 0 : E::kSendFailed;
}

// Control packets carry nothing the hub reads, so only the header goes out.
int QNTudpClient::sendControl(int type) {
  uint8_t header[kHeaderSize];
  nextHeader(type, QNTudpcommHeader::kControlDestination).writeTo(header);
  return socket_.sendDatagram(header, kHeaderSize) == kHeaderSize ? 0 : E::kSendFailed;
}

int QNTudpClient::sendMsg(QNTudpcommMsg& msg, int destination) {
  if (slot_ < 0) return E::kNotConnected;
  if (msg.length() == 0) return E::kEmptyMessage;
  if (msg.overflowed()) return E::kMessageOverflowed;
  return sendPacket(msg, QNTudpcommHeader::kData, destination);
}

void QNTudpClient::disconnect() {
  if (slot_ < 0) return;
  // Sent before slot_ is cleared, because the header must still name the slot being given up.
  sendControl(QNTudpcommHeader::kDisconnect);
  slot_ = -1;
}

// Compares addresses with the hub's port filled in, so that only the rest of the address decides,
// then checks the port separately. While the connect reply is awaited any port passes, since the
// hub's second port is not yet known.
bool QNTudpClient::fromHub(const QNTsockAddr& sender) const {
  QNTsockAddr samePort;
  samePort.copy(sender);
  samePort.setPort(hub_.port());
  if (samePort.compare(hub_) != 0) return false;
  return awaitingReply_ || sender.port() == hub_.port() ||
         (hubReplyPort_ != 0 && sender.port() == hubReplyPort_);
}

// A forward jump counts the packets in between as lost. A backward one is a late or
// repeated packet: nothing was lost and the expectation stays.
void QNTudpClient::countSequence(uint16_t sequence) {
  // The 16-bit difference survives the wrap: expecting 65534 and receiving 1 gives gap 3 (65534,
  // 65535 and 0 are lost) and the next expectation 2. Receiving 9 when 10 is expected gives 65535,
  // a backward jump.
  const auto gap = static_cast<uint16_t>(sequence - expectedSequence_);
  if (gap >= 0x8000) return;
  lostPackets_ += gap;
  expectedSequence_ = static_cast<uint16_t>(sequence + 1);
}

int QNTudpClient::receivePacket(QNTudpcommMsg& msg, int64_t& timeoutUs) {
  if (msg.headerSize() < kHeaderSize || !msg.reserve(kMaxReceivedPayload)) return E::kReceiveFailed;
  uint8_t* at = msg.storage() + msg.headerSize() - kHeaderSize;
  // A wait without limit ends at 0 whatever it took, so only a limited one reads the clock.
  const bool limited = timeoutUs >= 0;
  const int64_t start = limited ? QNFtickUs() : 0;
  const int n = socket_.receiveDatagram(at, kHeaderSize + kMaxReceivedPayload, timeoutUs);
  if (n < 0) return E::kReceiveFailed;
  if (n == 0 && limited) {
    timeoutUs = 0;
    return E::kTimeout;
  }
  // 1000 us given and 300 spent leave 700. An overrun is clamped to 0, because a negative rest
  // would turn into a wait without limit.
  timeoutUs = limited ? std::max<int64_t>(0, timeoutUs - (QNFtickUs() - start)) : 0;
  if (n < kHeaderSize || !fromHub(socket_.lastSender())) {
    msg.setLength(0);
    return 0;
  }
  msg.setLength(n - kHeaderSize);
  countSequence(QNTudpcommHeader::readFrom(at).sequence);
  return n;
}

int QNTudpClient::connect(const QNTsockAddr& hub, int clientType, int64_t timeoutUs) {
  if (clientType < 1 || clientType > 65535) return E::kBadClientType;
  clientType_ = static_cast<uint32_t>(clientType);
  disconnect();
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    const int result = attemptConnect(hub, timeoutUs);
    // Only silence is worth another attempt; a refusal or a failure ends the loop at once.
    if (result != E::kTimeout) return result;
  }
  socket_.close();
  return E::kNoConnectReply;
}

// A fresh socket for every attempt, so that nothing queued for an earlier connection
// can pass for the reply.
int QNTudpClient::attemptConnect(const QNTsockAddr& hub, int64_t timeoutUs) {
  socket_.close();
  if (!hub.hasFamily() || socket_.openTo(hub) != 0) {
    socket_.close();
    return E::kSocketFailed;
  }
  hub_.copy(hub);
  hubReplyPort_ = 0;
  txSequence_ = expectedSequence_ = lostPackets_ = 0;
  newMsg().putU32(clientType_);
  if (sendPacket(txMsg_, QNTudpcommHeader::kConnect, QNTudpcommHeader::kControlDestination) != 0) {
    socket_.close();
    return E::kSendFailed;
  }
  awaitingReply_ = true;
  int64_t left = timeoutUs;
  // The reply overwrites the request in txMsg_, where readConnectReply() looks for it; the receive
  // message stays untouched.
  const int received = receivePacket(txMsg_, left);
  awaitingReply_ = false;
  if (received == E::kTimeout) return E::kTimeout;
  const int result = readConnectReply(received);
  if (result != 0) socket_.close();
  return result;
}

int QNTudpClient::readConnectReply(int received) {
  if (received < 0) return received;
  if (received == 0 || headerOf(txMsg_).type != QNTudpcommHeader::kConnect ||
      txMsg_.length() != 4) {
    return E::kBadConnectReply;
  }
  uint32_t slot = 0;
  txMsg_.getU32(slot);
  // The top bit marks a refusal: 0xFFFFFFFF reads as -1, while 5 would be accepted as slot 5.
  if (static_cast<int32_t>(slot) < 0) return E::kRefused;
  slot_ = static_cast<int32_t>(slot);
  hubReplyPort_ = socket_.lastSender().port();
  return 0;
}

void QNTudpClient::answerKeepAlive() {
  // Reports the losses counted since connecting. This reuses txMsg_, so a message still being
  // filled through newMsg() is wiped when waitMsg() meets a keep-alive.
  newMsg().putU32(lostPackets_);
  sendPacket(txMsg_, QNTudpcommHeader::kKeepAlive, QNTudpcommHeader::kControlDestination);
  lastKeepAliveAnswer_ = static_cast<uint64_t>(QNFtickUs());
}

int QNTudpClient::waitMsg(int64_t timeoutUs) {
  if (slot_ < 0) return E::kNotConnected;
  int64_t left = timeoutUs;
  for (;;) {
    // All turns of the loop draw on the same remaining time, so a stream of keep-alives or ignored
    // datagrams cannot extend a limited wait.
    const int received = receivePacket(*rxMsg_, left);
    if (received < 0) return received;
    if (received > 0) {
      switch (headerOf(*rxMsg_).type) {
        case QNTudpcommHeader::kKeepAlive: answerKeepAlive(); break;
        case QNTudpcommHeader::kServerClosed: return E::kServerClosed;
        case QNTudpcommHeader::kData:
          if (rxMsg_->length() > 0) return rxMsg_->length();
          break;
        case QNTudpcommHeader::kDisconnect: slot_ = -1; return E::kDropped;
        default: break;
      }
    }
    if (left == 0) return E::kTimeout;
  }
}
