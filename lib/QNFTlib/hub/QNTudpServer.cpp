/*
 * Runs the hub's side of the datagram link. receiveOne and drain put a datagram into msg_ and pass
 * it to handleDatagram, which gives a connect to handleConnect and other types to the client in
 * the slot the header names. An accepted connect goes through createClient and admit, which fills
 * a slot; a disconnect or kill empties it through freeSlot, which also marks a shutdown complete
 * once the last client has gone. Replies are built in msg_ too, so they overwrite the datagram
 * being handled. listen or newMsg must have supplied msg_ before anything can be received.
 */
#include "QNFTlib/hub/QNTudpServer.h"

#include <algorithm>
#include <cstring>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTcorelinkErrors.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/hub/QNTudpServerCli.h"
#include "QNFTlib/hub/ServerCliDummy.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"

namespace {

constexpr int kHeader = QNTudpcommHeader::kSize;

const char* const kEventNames[] = {
    "Server startup",  "Server shutdown",   "Server killed",      "Client connected",
    "Client rejected", "Client local disc", "Client remote disc", "Ping issued",
    "Ping response",   "Client died",       "Message to client",  "Message from client",
};

}  // namespace

void QNTudpServer::Stats::print(QNTprint& out, uint64_t now) const {
  out << "  Up for           : " << static_cast<unsigned long long>(now - upSince) << " usec"
      << QNmNl;
  out << "  Packets sent     : " << sent << QNmNl;
  out << "  Packets received : " << received << QNmNl;
  out << "  Pakcets lost     : " << lost << QNmNl;
  out << "  Malformed packets: " << malformed << QNmNl;
  out << "  Clients now      : " << clientsNow << QNmNl;
  out << "  Connects ever    : " << connectsEver << QNmNl;
  out << "  Disconnects ever : " << disconnectsEver << QNmNl;
}

QNTudpServer::QNTudpServer() = default;

QNTudpServer::~QNTudpServer() {
  for (auto& client : clients_) {
    QNTudpServerCli* c = client;
    // The slot is emptied before detach, so a lookup made during that call no longer finds this
    // client.
    client = nullptr;
    if (c != nullptr) c->detach(QNNcorelinkError::kServerDestroyed);
  }
}

int QNTudpServer::listen(int port, QNTudpcommMsg* msg) {
  if (clientCount() > 0) return -1;
  socket_.close();
  const int result = socket_.bindPort(static_cast<uint16_t>(port), 0);
  // A failed bind leaves the previous message buffer in place, but the previous socket is already
  // closed.
  if (result < 0) return result;
  ownMsg_.reset();
  if (msg != nullptr) {
    msg_ = msg;
  } else {
    ownMsg_ = std::make_unique<QNTudpcommMsg>(kHeader, kMsgCapacity);
    msg_ = ownMsg_.get();
  }
  return 0;
}

int QNTudpServer::onDatagram(uint64_t now, int64_t timeoutUs) {
  const int r = receiveOne(now, timeoutUs);
  return r < 0 ? r : 0;
}

int QNTudpServer::drain(uint64_t now, int limit) {
  if (!readyToReceive(now)) return QNNcorelinkError::kReceiveFailed;
  constexpr int kBatch = QNTudpSocket::kMaxBatch;
  constexpr int kRoom = kHeader + kMaxReceivedPayload;
  uint8_t* buffers[kBatch];
  int lengths[kBatch];
  QNTsockAddr senders[kBatch];
  for (int done = 0; done < limit;) {
    // The last round asks only for what limit still allows: with a batch size of 4 and limit 5,
    // the rounds ask for 4 and then 1.
    const int wanted = std::min(kBatch, limit - done);
    // One buffer fewer than a batch holds, because the first datagram goes straight into msg_;
    // datagram i therefore waits at place i - 1.
    if (wanted > 1 && !batch_) batch_.reset(new uint8_t[static_cast<size_t>(kBatch - 1) * kRoom]);
    msg_->reserve(kMaxReceivedPayload);
    buffers[0] = msg_->storage();
    for (int i = 1; i < wanted; ++i) buffers[i] = batch_.get() + static_cast<size_t>(i - 1) * kRoom;
    const int got = socket_.receiveDatagramsNow(buffers, kRoom, wanted, lengths, senders);
    if (got < 0) return QNNcorelinkError::kReceiveFailed;
    for (int i = 0; i < got; ++i) {
      if (i > 0) {
        // The handlers before may have built replies in the message buffer.
        msg_->reserve(kMaxReceivedPayload);
        // The header is copied along with the payload, since handleDatagram reads both from the
        // message buffer.
        std::memcpy(msg_->storage(), buffers[i], static_cast<size_t>(lengths[i]));
      }
      // An empty datagram carries nothing to handle.
      if (lengths[i] > 0) handleDatagram(lengths[i], senders[i], now);
    }
    // A batch short of what was asked for emptied the socket.
    if (got < wanted) return 0;
    done += got;
  }
  return 0;
}

bool QNTudpServer::readyToReceive(uint64_t now) {
  if (!started_) {
    started_ = true;
    // Uptime counts from the first attempt to receive, not from listen.
    stats_.upSince = now;
    onServerEvent(kEvStartup, nullptr, nullptr, 0);
  }
  return msg_ != nullptr;
}

int QNTudpServer::receiveOne(uint64_t now, int64_t timeoutUs) {
  if (!readyToReceive(now)) return QNNcorelinkError::kReceiveFailed;
  msg_->reserve(kMaxReceivedPayload);
  const int room = kHeader + kMaxReceivedPayload;
  const int n = socket_.receiveDatagram(msg_->storage(), room, timeoutUs);
  if (n < 0) return QNNcorelinkError::kReceiveFailed;
  if (n == 0) return 0;
  handleDatagram(n, socket_.lastSender(), now);
  return 1;
}

void QNTudpServer::handleDatagram(int n, const QNTsockAddr& sender, uint64_t now) {
  // Without this check the header bytes read below could be left over from an earlier datagram.
  // Such a runt is reported but not counted as malformed.
  if (n < kHeader) {
    onServerEvent(kEvRunt, nullptr, nullptr, 0);
    return;
  }
  // Points at storage of the caller, so it is set only while this datagram is handled and cleared
  // again below.
  sender_ = &sender;
  msg_->setReceivedLength(n);
  const uint8_t* header = msg_->storage();
  // A connect is sorted out first because its sender has no slot yet, so header[0] must not be
  // used to look up a client.
  if (header[1] == QNTudpcommHeader::kConnect) {
    handleConnect(now);
  } else {
    handleFromClient(header, now);
  }
  sender_ = nullptr;
}

void QNTudpServer::handleConnect(uint64_t now) {
  (void)now;
  const QNTudpcommHeader header = QNTudpcommHeader::readFrom(msg_->storage());
  uint32_t requested = 0;
  // A valid connect has sequence 0 and a payload of exactly four bytes, the requested client type.
  if (header.sequence != 0 || msg_->length() != 4 || !msg_->getU32(requested)) {
    ++stats_.malformed;
    onServerEvent(kEvBadConnect, nullptr, msg_, 0);
    return;
  }
  // During a shutdown, and likewise below when all slots are taken, the connect gets no answer.
  // Only a null from createClient leads to a refusal.
  if (shutdownState_ != 0) return;
  const int slot = freeSlotIndex();
  if (slot < 0) return;
  QNTsockAddr sender;
  sender.copy(*sender_);
  QNTudpServerCli* client = createClient(static_cast<int>(requested), sender);
  if (client == nullptr) {
    refuse(sender);
    return;
  }
  admit(*client, slot, static_cast<int>(requested), sender);
}

void QNTudpServer::refuse(const QNTsockAddr& sender) {
  ServerCliDummy dummy;
  msg_->setLength(0);
  // An admitted client finds its slot number, 0 to 255, in this place, so the value cannot be
  // mistaken for a slot.
  msg_->putU32(0xFFFFFFFFu);
  if (dummy.sendRefusal(sender, *msg_) >= 0) ++stats_.sent;
  onServerEvent(kEvRefused, nullptr, msg_, 0);
}

void QNTudpServer::admit(QNTudpServerCli& client, int slot, int clientType,
                         const QNTsockAddr& sender) {
  client.attach(*this, slot, clientType, takeSerial(), sender);
  // The slot is filled before the reply and the hooks, so code called from them can already find
  // the client by slot or serial.
  clients_[slot] = &client;
  msg_->setLength(0);
  msg_->putU32(static_cast<uint32_t>(slot));
  ++client.stats_.sent;
  ++stats_.sent;
  client.sendPacket(*msg_, QNTudpcommHeader::kConnect, 1, 0);
  ++stats_.clientsNow;
  ++stats_.connectsEver;
  onServerEvent(kEvAttached, &client, msg_, 0);
  client.onAttached();
  onClientAttached(&client, kAttached);
}

void QNTudpServer::handleFromClient(const uint8_t* header, uint64_t now) {
  // header[0] is one byte and there are 256 slots, so the index cannot leave the array.
  QNTudpServerCli* client = clients_[header[0]];
  // The slot number alone is not enough: the datagram must also come from the address that was
  // attached to the slot.
  if (client == nullptr || !(client->stats_.address == *sender_)) {
    ++stats_.malformed;
    onServerEvent(kEvForeign, nullptr, msg_, 0);
    return;
  }
  // The client is still used after its slot is freed, so the hooks called from removeDisconnected
  // must not delete it.
  if (header[1] == QNTudpcommHeader::kDisconnect) removeDisconnected(*client);
  // Read before receive, which may reuse the buffer that header points into.
  const bool data = header[1] == QNTudpcommHeader::kData;
  const int result = client->receive(*msg_, now);
  if (result >= 0) onServerEvent(kEvProcessed, nullptr, msg_, data ? result : 0);
}

void QNTudpServer::removeDisconnected(QNTudpServerCli& client) {
  // Here the hooks run after the slot is freed and see the lowered client count; in dropClient
  // they run while the client still holds its slot.
  freeSlot(client.slot_);
  onClientAttached(&client, kDisconnected);
  onServerEvent(kEvDisconnected, &client, msg_, 0);
}

void QNTudpServer::freeSlot(int slot) {
  clients_[slot] = nullptr;
  --stats_.clientsNow;
  ++stats_.disconnectsEver;
  // State 1 means shutting down with clients left, 2 that the last of them has gone.
  if (shutdownState_ == 1 && stats_.clientsNow == 0) shutdownState_ = 2;
}

int QNTudpServer::freeSlotIndex() const {
  for (int slot = 0; slot < kMaxClients; ++slot) {
    if (clients_[slot] == nullptr) return slot;
  }
  return -1;
}

uint32_t QNTudpServer::takeSerial() {
  // Skips serials still held by an attached client, so one serial names one connection.
  for (uint32_t tries = 0; tries < kMaxSerial; ++tries) {
    const uint32_t serial = nextSerial_;
    // Serials run from 1 to 32768 and then start again at 1, so 0 is never handed out.
    nextSerial_ = serial >= kMaxSerial ? 1 : serial + 1;
    if (findClientBySerial(static_cast<int>(serial)) < 0) return serial;
  }
  // Not reached in practice: at most 256 clients hold serials, so the loop finds a free one long
  // before its 32768 tries are used up.
  return nextSerial_;
}

// An overdue client is returned before any ping is sent. Until it is removed or answers, later
// calls return early too and nobody is pinged.
QNTudpServerCli* QNTudpServer::checkClients(uint64_t now, int64_t limit) {
  for (QNTudpServerCli* client : clients_) {
    if (client == nullptr || !client->hasPingOutstanding()) continue;
    // The signed difference keeps a ping stamped later than now from looking overdue: now 100 and
    // pingSent 130 give -30, not a huge unsigned number.
    if (static_cast<int64_t>(now - client->stats_.pingSent) > limit) return client;
  }
  for (QNTudpServerCli* client : clients_) {
    if (client != nullptr) client->ping(now);
  }
  return nullptr;
}

void QNTudpServer::killClient(int slot) { dropClient(slot, true); }

void QNTudpServer::dropClient(int slot, bool notify) {
  QNTudpServerCli* client = clientAt(slot);
  if (client == nullptr) return;
  onServerEvent(kEvKilled, client, nullptr, 0);
  onClientAttached(client, kKilled);
  // Sent while the client still has its server_ and its slot; both are taken away right after.
  client->sendControl(QNTudpcommHeader::kConnect, 1);
  client->server_ = nullptr;
  freeSlot(slot);
  // Nothing here touches the client after this call, and by then it has neither server nor slot.
  if (notify) client->onRemoved(QNNcorelinkError::kClientKilled, true);
}

void QNTudpServer::shutdown() {
  // Set before the clients are told, so that new connects are ignored from here on and the last
  // departure can move the state to 2.
  shutdownState_ = 1;
  shutdownTime_ = static_cast<uint64_t>(QNFtickUs());
  if (msg_ != nullptr) msg_->setLength(0);
  for (QNTudpServerCli* client : clients_) {
    if (client != nullptr) client->sendControl(QNTudpcommHeader::kServerClosed, 0);
  }
  onServerEvent(kEvShutdown, nullptr, nullptr, 0);
}

bool QNTudpServer::isShutdownDone(uint64_t now, int64_t grace) {
  if (shutdownState_ == 0) return false;
  // With shutdownTime_ 1000 and a grace of 500 the wait ends at 1500, even with clients still
  // attached. A grace of 0 or less sets no time limit.
  const bool graceOver = grace > 0 && now >= shutdownTime_ + static_cast<uint64_t>(grace);
  if (shutdownState_ != 2 && !graceOver) return false;
  // The reset makes this return true once per shutdown and lets connects in again.
  shutdownState_ = 0;
  shutdownTime_ = 0;
  return true;
}

uint32_t QNTudpServer::clearShutdown() {
  const uint32_t found = shutdownState_;
  // A shutdown still waiting for clients is reported as 1 but left running.
  if (found == 2) {
    shutdownState_ = 0;
    shutdownTime_ = 0;
  }
  return found;
}

QNTudpServerCli* QNTudpServer::clientAt(int slot) const {
  if (slot < 0 || slot >= kMaxClients) return nullptr;
  return clients_[slot];
}

int QNTudpServer::clientCount() const {
  int count = 0;
  for (QNTudpServerCli* client : clients_) count += client != nullptr ? 1 : 0;
  return count;
}

int QNTudpServer::findClientOfType(int type, int after) const {
  // The search starts behind after, so passing the last result walks through all matches: -1
  // starts at slot 0, 4 at slot 5.
  for (int slot = after < 0 ? 0 : after + 1; slot < kMaxClients; ++slot) {
    const QNTudpServerCli* client = clients_[slot];
    if (client != nullptr && client->clientType_ == type && client->holdsType()) return slot;
  }
  return -1;
}

int QNTudpServer::findClientBySerial(int serial) const {
  for (int slot = 0; slot < kMaxClients; ++slot) {
    if (clients_[slot] != nullptr && static_cast<int>(clients_[slot]->serial_) == serial)
      return slot;
  }
  return -1;
}

int QNTudpServer::typeOfSerial(int serial) const {
  const int slot = findClientBySerial(serial);
  return slot < 0 ? -1 : clients_[slot]->clientType_;
}

template <class Match>
int QNTudpServer::sendToMatching(QNTudpcommMsg& msg, Match match, int& count) {
  int firstError = 0;
  count = 0;
  for (QNTudpServerCli* client : clients_) {
    if (client == nullptr || !match(*client)) continue;
    // Checked only once a client matches, so an empty message with no receiver is not an error.
    if (msg.length() == 0) return QNNcorelinkError::kEmptyMessage;
    const int result = client->sendMsg(msg, 0);
    if (result == 0) {
      ++count;
    } else if (firstError == 0) {
      firstError = result;
    }
  }
  return firstError;
}

int QNTudpServer::sendToType(QNTudpcommMsg& msg, int type) {
  int count = 0;
  const int error = sendToMatching(
      msg, [type](const QNTudpServerCli& c) { return c.clientType() == type && c.holdsType(); },
      count);
  // An error hides the count: if one of three sends fails, its code is returned although two
  // clients were sent the message.
  return error != 0 ? error : count;
}

// Unlike sendToType this returns 0 on success, not the number of clients.
int QNTudpServer::sendToAll(QNTudpcommMsg& msg) {
  int count = 0;
  return sendToMatching(
      msg, [](const QNTudpServerCli&) { return true; }, count);
}

QNTudpcommMsg& QNTudpServer::newMsg() {
  if (msg_ == nullptr) {
    ownMsg_ = std::make_unique<QNTudpcommMsg>(kHeader, kMsgCapacity);
    msg_ = ownMsg_.get();
  }
  // Empties the shared buffer, so a handler must have finished with the received datagram before
  // it calls this.
  msg_->setLength(0);
  return *msg_;
}

const char* QNTudpServer::eventName(int code) {
  constexpr int count = static_cast<int>(sizeof kEventNames / sizeof kEventNames[0]);
  if (code < 0 || code >= count) return "Unknown event code";
  return kEventNames[code];
}

// The default hooks do nothing; a derived class overrides those it needs.
void QNTudpServer::onServerEvent(int, QNTudpServerCli*, QNTudpcommMsg*, int) {}

void QNTudpServer::onClientAttached(QNTudpServerCli*, int) {}
