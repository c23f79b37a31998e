// The hub's end of the core link: the listening UDP socket, 256 client slots, the
// connect handshake, keep-alive supervision, statistics, and sending to one client, to
// every client of a process type or to all. Driven from outside: the owner calls
// onDatagram (or drain, for every waiting datagram) when the socket is readable,
// checkClients from a periodic timer and polls
// isShutdownDone while shutting down. Not thread-safe: one thread (the hub's select
// loop) calls everything.
//
// Every datagram is received into the server's one message buffer, which newMsg also
// hands out for sending: a handler reads what it needs before it builds a reply.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/net/QNTudpSocket.h"

class QNTprint;
class QNTudpServerCli;

class QNTudpServer {
 public:
  struct Stats {
    uint64_t upSince = 0;
    uint32_t sent = 0;
    uint32_t received = 0;
    uint32_t lost = 0;
    uint32_t clientsNow = 0;
    uint32_t connectsEver = 0;
    uint32_t disconnectsEver = 0;
    uint32_t malformed = 0;

    void clear() { *this = Stats(); }
    void print(QNTprint& out, uint64_t now) const;
  };

  enum Event {
    kEvStartup = 0,
    kEvShutdown = 1,
    kEvAttached = 2,
    kEvRefused = 3,
    kEvKilled = 4,
    kEvDisconnected = 5,
    kEvPingSent = 6,
    kEvPingAnswered = 7,
    kEvMessageTo = 8,
    kEvMessageFrom = 9,
    kEvRunt = 10,
    kEvBadConnect = 11,
    kEvProcessed = 12,
    kEvForeign = 13,
  };
  // States of onClientAttached.
  static constexpr int kAttached = 0;
  static constexpr int kDisconnected = 1;
  static constexpr int kKilled = 2;

  static constexpr int kMaxClients = 256;
  static constexpr int kMaxReceivedPayload = 70000;
  static constexpr int kMsgCapacity = 4000;
  // Connection serials stay within what a negative 16-bit destination can address.
  static constexpr uint32_t kMaxSerial = 32768;

  QNTudpServer();
  virtual ~QNTudpServer();
  QNTudpServer(const QNTudpServer&) = delete;
  QNTudpServer& operator=(const QNTudpServer&) = delete;

  // Binds port on the IPv4 any-address: 0, the bind's code, or -1 while clients are
  // attached. Without a message buffer of the caller's the server makes its own.
  [[nodiscard]] int listen(int port, QNTudpcommMsg* msg = nullptr);
  // One datagram: 0, or -8396 when receiving failed.
  int onDatagram(uint64_t now, int64_t timeoutUs);
  // Every datagram waiting, in order of arrival, without waiting for more and at most
  // limit of them, so that a flood cannot keep the owner's loop from its timers: 0, or
  // -8396 when receiving failed. The datagrams are taken in batches of one system call
  // each; the socket is asked again only after a full batch.
  int drain(uint64_t now, int limit);
  // The first client whose oldest unanswered keep-alive is older than limit;
  // otherwise sends a keep-alive pass and returns null.
  QNTudpServerCli* checkClients(uint64_t now, int64_t limit);
  void killClient(int slot);
  void shutdown();
  bool isShutdownDone(uint64_t now, int64_t grace);
  uint32_t clearShutdown();

  int maxClients() const { return kMaxClients; }
  QNTudpServerCli* clientAt(int slot) const;
  int clientCount() const;
  // Of the clients that hold their type (QNTudpServerCli::holdsType).
  int findClientOfType(int type, int after) const;
  int findClientBySerial(int serial) const;
  int typeOfSerial(int serial) const;
  // Every matching client gets the message even when a send to an earlier one failed;
  // the first failure is reported after the loop. sendToType: the number sent to.
  int sendToType(QNTudpcommMsg& msg, int type);
  int sendToAll(QNTudpcommMsg& msg);
  QNTudpcommMsg& newMsg();
  static const char* eventName(int code);

  const Stats& stats() const { return stats_; }
  uint32_t shutdownState() const { return shutdownState_; }
  // The QNFtickUs time of the last shutdown request; 0 while running.
  uint64_t shutdownTime() const { return shutdownTime_; }
  QNTudpSocket& socket() { return socket_; }

 protected:
  virtual QNTudpServerCli* createClient(int clientType, const QNTsockAddr& sender) = 0;
  virtual void onServerEvent(int event, QNTudpServerCli* client, QNTudpcommMsg* msg, int value);
  virtual void onClientAttached(QNTudpServerCli* client, int state);

 private:
  friend class QNTudpServerCli;

  // 1 a datagram was received (and handled), 0 none, or -8396.
  [[nodiscard]] int receiveOne(uint64_t now, int64_t timeoutUs);
  // The startup event before the first datagram; false without a message buffer.
  bool readyToReceive(uint64_t now);
  // The n bytes in the message buffer's storage, received from sender.
  void handleDatagram(int n, const QNTsockAddr& sender, uint64_t now);
  void handleConnect(uint64_t now);
  void refuse(const QNTsockAddr& sender);
  void admit(QNTudpServerCli& client, int slot, int clientType, const QNTsockAddr& sender);
  void handleFromClient(const uint8_t* header, uint64_t now);
  void removeDisconnected(QNTudpServerCli& client);
  void freeSlot(int slot);
  // A kill; onRemoved only when notify (a client's own destructor does not want it).
  void dropClient(int slot, bool notify);
  int freeSlotIndex() const;
  uint32_t takeSerial();
  template <class Match>
  [[nodiscard]] int sendToMatching(QNTudpcommMsg& msg, Match match, int& count);

  QNTudpSocket socket_;
  std::array<QNTudpServerCli*, kMaxClients> clients_{};
  Stats stats_;
  uint32_t shutdownState_ = 0;
  uint64_t shutdownTime_ = 0;
  bool started_ = false;
  uint32_t nextSerial_ = 1;
  QNTudpcommMsg* msg_ = nullptr;
  std::unique_ptr<QNTudpcommMsg> ownMsg_;
  // The sender of the datagram being handled.
  const QNTsockAddr* sender_ = nullptr;
  // Where a batch's datagrams after its first wait for the message buffer (the first
  // lands in it directly); made at the first batch of more than one.
  std::unique_ptr<uint8_t[]> batch_;
};
