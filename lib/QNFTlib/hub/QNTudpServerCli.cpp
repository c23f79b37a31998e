/*
 * Keeps the server's side of one client link. Outgoing data and control packets meet in
 * sendPacket, which stamps the next sequence number; incoming ones enter through receive, which
 * checks the sequence and goes on by packet type to answerPing, the derived onMessage or detach.
 * Counters are kept per client and, while attached, in the server's totals too.
 */
#include "QNFTlib/hub/QNTudpServerCli.h"

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTcorelinkErrors.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/hub/QNTudpServer.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"

// Assigns a fresh Stats, so the connect time and the address are lost along with the counters.
void QNTudpServerCli::Stats::clear() { *this = Stats(); }

void QNTudpServerCli::Stats::print(QNTprint& out, uint64_t now) const {
  // With a ping sent at 5000, the last answer at 3000 and now at 9000, this gives 4000.
  const uint64_t deadSince = pingSent > pingAnswered ? now - pingSent : 0;
  out << "  Lost client->server: " << lostFromClient << QNmNl;
  out << "  Lost server->client: " << lostToClient << QNmNl;
  out << "  Packets sent       : " << sent << QNmNl;
  out << "  Packets received   : " << received << QNmNl;
  out << "  Max response delay : " << static_cast<unsigned long long>(maxDelay) << " usec" << QNmNl;
  out << "  Dead since         : " << static_cast<unsigned long long>(deadSince) << " usec"
      << QNmNl;
}

QNTudpServerCli::QNTudpServerCli() : ctrlMsg_(QNTudpcommHeader::kSize, kCtrlCapacity) {
  stats_.connectTime = static_cast<uint64_t>(QNFtickUs());
}

QNTudpServerCli::~QNTudpServerCli() {
  // Skipped after detach, which has already cleared server_; an object destroyed while attached
  // still has to give up its slot.
  if (server_ != nullptr) server_->dropClient(slot_, false);
}

int QNTudpServerCli::openSocket(const QNTsockAddr& address) { return socket_.openTo(address); }

void QNTudpServerCli::attach(QNTudpServer& server, int slot, int clientType, uint32_t serial,
                             const QNTsockAddr& address) {
  server_ = &server;
  slot_ = slot;
  clientType_ = clientType;
  serial_ = serial;
  stats_.address.copy(address);
  socket_.openTo(address);
}

void QNTudpServerCli::detach(int code) {
  // Must come first: onRemoved may delete this object, and its destructor would otherwise call
  // back into the server.
  server_ = nullptr;
  onRemoved(code, true);
}

int QNTudpServerCli::sendPacket(QNTudpcommMsg& msg, uint8_t type, uint16_t destination,
                                uint16_t source) {
  QNTudpcommHeader header;
  header.type = type;
  header.sequence = static_cast<uint16_t>(txSequence_);
  header.source = source;
  header.destination = destination;
  // Wraps from 65535 to 0, as the header field has 16 bits.
  txSequence_ = (txSequence_ + 1) & 0xFFFF;
  msg.reserve(msg.length() > 0 ? msg.length() : 1);
  header.writeTo(msg.storage());
  const int total = msg.headerSize() + msg.length();
  // A partly sent datagram counts as failed, yet its sequence number stays used.
  return socket_.sendDatagram(msg.storage(), total) == total ? 0 : -1;
}

int QNTudpServerCli::sendMsg(QNTudpcommMsg& msg, uint16_t source) {
  if (msg.length() == 0) return QNNcorelinkError::kEmptyMessage;
  if (msg.overflowed() || msg.headerSize() + msg.length() > kMaxDatagram)
    return QNNcorelinkError::kMessageOverflowed;
  if (server_ != nullptr) {
    // The event and both counters come before the send, so a datagram that then fails is still
    // counted as sent.
    server_->onServerEvent(QNTudpServer::kEvMessageTo, this, &msg, 0);
    ++server_->stats_.sent;
  }
  ++stats_.sent;
  return sendPacket(msg, QNTudpcommHeader::kData, QNTudpcommHeader::kControlDestination, source);
}

int QNTudpServerCli::sendControl(uint8_t type, uint16_t destination) {
  ++stats_.sent;
  if (server_ != nullptr) ++server_->stats_.sent;
  // The one control message is reused; length 0 makes the packet a bare header.
  ctrlMsg_.setLength(0);
  return sendPacket(ctrlMsg_, type, destination, 0);
}

bool QNTudpServerCli::hasPingOutstanding() const {
  return stats_.pingSent != 0 && stats_.pingSent > stats_.pingAnswered;
}

void QNTudpServerCli::ping(uint64_t now) {
  if (!keepAlive_) return;
  // Keeps the time of the first unanswered ping: pings at 1000 and 2000 answered at 2500 give a
  // delay of 1500.
  if (!hasPingOutstanding()) stats_.pingSent = now;
  sendControl(QNTudpcommHeader::kKeepAlive, QNTudpcommHeader::kControlDestination);
  if (server_ != nullptr) server_->onServerEvent(QNTudpServer::kEvPingSent, this, &ctrlMsg_, 0);
}

void QNTudpServerCli::kill() {
  if (server_ != nullptr) server_->killClient(slot_);
}

// Needs an attached client, as server_ is used unchecked. A payload other than 4 bytes is ignored
// and leaves the ping outstanding.
void QNTudpServerCli::answerPing(QNTudpcommMsg& msg, uint64_t now) {
  uint32_t lost = 0;
  if (msg.length() != 4 || !msg.getU32(lost)) return;
  // The client reports a running total, so only its growth is added: 7 after 5 adds 2 to the
  // server's sum.
  if (lost > stats_.lostToClient) server_->stats_.lost += lost - stats_.lostToClient;
  stats_.lostToClient = lost;
  const uint64_t delay = now - stats_.pingSent;
  stats_.pingAnswered = now;
  if (delay > stats_.maxDelay) stats_.maxDelay = delay;
  server_->onServerEvent(QNTudpServer::kEvPingAnswered, this, &msg, 0);
}

int QNTudpServerCli::receive(QNTudpcommMsg& msg, uint64_t now) {
  const QNTudpcommHeader header = QNTudpcommHeader::readFrom(msg.storage());
  ++stats_.received;
  if (server_ != nullptr) ++server_->stats_.received;
  lastReceived_ = now;
  if (header.sequence != rxExpected_) {
    int gap = static_cast<int>(header.sequence) - static_cast<int>(rxExpected_);
    // Corrects for wrap-around: expecting 65534 and getting 1 gives -65533, then 3 lost packets
    // (65534, 65535 and 0).
    if (gap < 0) gap += 65536;
    stats_.lostFromClient += static_cast<uint32_t>(gap);
    if (server_ != nullptr) server_->stats_.lost += static_cast<uint32_t>(gap);
  }
  // Follows the packet just received, so one gap is not counted again with the next packet.
  rxExpected_ = (header.sequence + 1u) & 0xFFFF;
  switch (header.type) {
    case QNTudpcommHeader::kKeepAlive:
      if (server_ != nullptr) answerPing(msg, now);
      return 0;
    case QNTudpcommHeader::kData:
      if (server_ != nullptr) server_->onServerEvent(QNTudpServer::kEvMessageFrom, this, &msg, 0);
      return onMessage(msg);
    // The object may be gone once detach returns, so no member may be touched here.
    case QNTudpcommHeader::kDisconnect: detach(QNNcorelinkError::kClientDisconnected); return 0;
    default: return 0;
  }
}
