// The 8-byte header in front of every core-link datagram, written and read field by
// field in little-endian order; both ends of the link use it. Not the message: the
// payload behind it is a QNTudpcommMsg.
#pragma once

#include <cstdint>

struct QNTudpcommHeader {
  static constexpr int kSize = 8;
  // Packet types.
  static constexpr uint8_t kConnect = 0;
  static constexpr uint8_t kDisconnect = 1;
  static constexpr uint8_t kKeepAlive = 2;
  static constexpr uint8_t kServerClosed = 3;
  static constexpr uint8_t kData = 4;
  // The slot byte of a client without a slot, and the destination of control packets.
  static constexpr uint8_t kNoSlot = 0xFF;
  static constexpr uint16_t kControlDestination = 0xFFFF;

  uint8_t slot = 0;
  uint8_t type = 0;
  uint16_t sequence = 0;
  uint16_t source = 0;       // the sender's client type
  uint16_t destination = 0;  // 0 the hub, n a client type, -n (16 bits) a connection

  // at: kSize bytes.
  void writeTo(uint8_t* at) const;
  static QNTudpcommHeader readFrom(const uint8_t* at);
};

static_assert(QNTudpcommHeader::kSize == 1 + 1 + 2 + 2 + 2,
              "slot, type, sequence, source, destination");
