// The UDP receiver of the collector: one log line per datagram, closed by a zero byte,
// from the unit's own processes (a loopback sender, 127.0.0.1 or ::1) into the store;
// it wakes the TCP server link for every stored line. Datagrams from other hosts, pieces
// without their zero byte and datagrams longer than 1400 bytes are dropped.
#pragma once

#include <array>
#include <cstdint>

#include "QNFTlib/net/QNTudpSockdev.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/select/QNTselectHolder.h"

class QNTlogger;
class MyTCPsock;
class QNTsockAddr;

class MyUDPsock : public QNTudpSockdev, public QNTselectHolder {
 public:
  // Results of takeDatagram.
  static constexpr int kLine = 2;
  static constexpr int kDropped = 1;
  static constexpr int kReceiveRoom = 4 << 20;
  static constexpr int kDatagramsPerEvent = 32;

  // Binds the port on every address (IPv6 and IPv4, or IPv4 alone); the caller looks
  // at isOpen() to know whether that worked.
  MyUDPsock(uint16_t port, QNTlogger& store, MyTCPsock* link);

  void addToSelect(QNTselectSet& set, int64_t nowUs) override;
  void onSelect(int /*event*/, uint32_t /*userWord*/, int64_t /*nowUs*/) override { onReceive(); }
  void onReceive();

  // One received datagram of n bytes (n may exceed kMaxDatagram: a longer one) from
  // sender: kLine when it was stored, kDropped otherwise.
  int takeDatagram(const char* data, int n, const QNTsockAddr& sender);
  static bool isLocalSender(const QNTsockAddr& sender);

 private:
  QNTstr pending_;
  QNTlogger& store_;
  MyTCPsock* link_;
  // One byte more than a datagram may hold, so that a longer one shows.
  std::array<char, kMaxDatagram + 1> buffer_{};
};
