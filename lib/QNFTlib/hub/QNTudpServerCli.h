// One attached process as the hub's core-link server sees it: its slot, client type
// and connection serial, the socket of its own through which every packet to it
// leaves, its sequence check and keep-alive times. The hub derives its clients from
// this class and supplies the message handler. Not a client end: see QNTudpClient.
//
// A client is detached by a disconnect packet, a kill or the server's end; the server
// link is cleared before onRemoved runs, and onRemoved may delete the object.
#pragma once

#include <cstdint>

#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/net/QNTudpSocket.h"

class QNTprint;
class QNTudpServer;

class QNTudpServerCli {
 public:
  struct Stats {
    uint32_t lostFromClient = 0;
    uint32_t sent = 0;
    uint32_t received = 0;
    uint64_t connectTime = 0;
    QNTsockAddr address;
    uint32_t lostToClient = 0;
    uint64_t pingSent = 0;
    uint64_t pingAnswered = 0;
    uint64_t maxDelay = 0;

    void clear();
    void print(QNTprint& out, uint64_t now) const;
  };

  static constexpr int kCtrlCapacity = 4000;
  // The most a UDP datagram over IPv4 carries: header and payload of one packet.
  static constexpr int kMaxDatagram = 65507;

  QNTudpServerCli();
  virtual ~QNTudpServerCli();
  QNTudpServerCli(const QNTudpServerCli&) = delete;
  QNTudpServerCli& operator=(const QNTudpServerCli&) = delete;

  // A data packet {slot 0, type 4, own sequence, source, 0xFFFF}: 0, -8392 for an
  // empty payload, -8391 for a message whose put overflowed or that does not fit in
  // one datagram (nothing sent either way), -1 when the datagram was not sent whole.
  [[nodiscard]] int sendMsg(QNTudpcommMsg& msg, uint16_t source);
  int sendPacket(QNTudpcommMsg& msg, uint8_t type, uint16_t destination, uint16_t source);
  void ping(uint64_t now);
  void kill();
  // A datagram of this client (header in msg's header room): the handler's result.
  int receive(QNTudpcommMsg& msg, uint64_t now);

  bool hasPingOutstanding() const;
  bool isAttached() const { return server_ != nullptr; }
  QNTudpServer* server() const { return server_; }
  int clientType() const { return clientType_; }
  int slot() const { return slot_; }
  uint32_t serial() const { return serial_; }
  const Stats& stats() const { return stats_; }
  uint64_t lastReceived() const { return lastReceived_; }
  void setKeepAlive(bool on) { keepAlive_ = on; }
  // Whether the client stands for its client type: found by type, sent to by type.
  // A server may admit a client that does not yet (one that still has to log in).
  virtual bool holdsType() const { return true; }

 protected:
  virtual int onMessage(QNTudpcommMsg& msg) = 0;
  // code: -8386 killed, -8387 server destroyed, -8388 disconnected.
  virtual void onRemoved(int code, bool deleteMe) = 0;
  virtual void onAttached() {}
  // Opens the own socket towards address: 0, or the socket's code.
  int openSocket(const QNTsockAddr& address);

 private:
  friend class QNTudpServer;

  void attach(QNTudpServer& server, int slot, int clientType, uint32_t serial,
              const QNTsockAddr& address);
  void detach(int code);
  int sendControl(uint8_t type, uint16_t destination);
  void answerPing(QNTudpcommMsg& msg, uint64_t now);

  QNTudpSocket socket_;
  uint32_t txSequence_ = 0;
  uint32_t rxExpected_ = 1;
  Stats stats_;
  bool keepAlive_ = true;
  uint64_t lastReceived_ = 0;
  QNTudpcommMsg ctrlMsg_;
  int32_t clientType_ = -1;
  QNTudpServer* server_ = nullptr;
  int32_t slot_ = -1;
  uint32_t serial_ = 0;
};
