// One end of a core-link exchange for the benchmarks that time a relay: a plain socket
// that sends a ready-made core-link data datagram (the 8-byte header and two 32-bit
// words, 16 bytes) and waits for the next one, the same on every side so that only the
// relay differs. On a hub it first attaches with the connect handshake; the hub's
// keep-alives are answered and not counted.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/net/QNTudpSocket.h"

namespace benchsupport {

class LinkEnd {
 public:
  LinkEnd() { open_ = socket_.bindAddr(QNTsockAddr::loopbackIPv4(0), false) == 0; }
  QNTsockAddr address() const { return socket_.getLocalAddr(); }

  // Attaches under type: false without a slot. The hub's greetings are read.
  bool attach(const QNTsockAddr& hub, int type) {
    if (!open_) return false;
    aim(hub, type, 0);
    // A connect, also one tried again, is the first datagram of a link: sequence 0.
    header_.sequence = 0;
    header_.slot = QNTudpcommHeader::kNoSlot;
    header_.type = QNTudpcommHeader::kConnect;
    header_.destination = QNTudpcommHeader::kControlDestination;
    putU32(type);
    if (!sendHeaderAnd(4)) return false;
    uint8_t reply[kRoom];
    int n = 0;
    do {  // the connect's reply, past anything else
      n = socket_.receiveDatagram(reply, sizeof reply, kAttachWaitUs);
    } while (n > 0 && (n < kHeader || reply[1] != QNTudpcommHeader::kConnect));
    if (n != kHeader + 4 || reply[1] != QNTudpcommHeader::kConnect || reply[kHeader + 3] != 0)
      return false;
    header_.slot = reply[kHeader];
    header_.type = QNTudpcommHeader::kData;
    while (socket_.receiveDatagram(reply, sizeof reply, 50'000) > 0) {}
    return true;
  }
  // The datagrams from now on go to `to`, for the clients of type destination.
  void aim(const QNTsockAddr& to, int type, int destination) {
    socket_.openTo(to);
    header_.source = static_cast<uint16_t>(type);
    header_.destination = static_cast<uint16_t>(destination);
  }
  bool send() {
    putU32(999);
    putU32(1, 4);
    return sendHeaderAnd(8);
  }
  // The next data datagram: its length, 0 when none came within timeoutUs.
  int receive(int64_t timeoutUs) {
    for (;;) {
      const int n = socket_.receiveDatagram(in_, sizeof in_, timeoutUs);
      if (n < kHeader || in_[1] != QNTudpcommHeader::kKeepAlive) return n > 0 ? n : 0;
      const QNTudpcommHeader data = header_;
      header_.type = QNTudpcommHeader::kKeepAlive;
      header_.destination = QNTudpcommHeader::kControlDestination;
      putU32(0);
      (void)sendHeaderAnd(4);
      header_ = data;
    }
  }

 private:
  static constexpr int64_t kAttachWaitUs = 1'000'000;
  static constexpr int kHeader = QNTudpcommHeader::kSize;
  static constexpr int kRoom = 2048;
  void putU32(uint32_t value, int at = 0) {
    for (int i = 0; i < 4; ++i) out_[kHeader + at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  bool sendHeaderAnd(int payload) {
    header_.writeTo(out_);
    ++header_.sequence;
    return socket_.sendDatagram(out_, kHeader + payload) == kHeader + payload;
  }

  QNTudpSocket socket_;
  bool open_ = false;
  QNTudpcommHeader header_;
  uint8_t out_[kHeader + 8] = {};
  uint8_t in_[kRoom];
};

// Round trips of one datagram between two ends, each way within waitUs: two items each.
inline void bounce(benchmark::State& state, LinkEnd& a, LinkEnd& b, int64_t waitUs) {
  for (auto _ : state) {
    a.send();
    if (b.receive(waitUs) <= 0) state.SkipWithError("lost on the way there");
    b.send();
    if (a.receive(waitUs) <= 0) state.SkipWithError("lost on the way back");
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

}  // namespace benchsupport
