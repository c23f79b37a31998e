// ICMP echo requests from a raw socket, optionally tied to one interface, and the
// packets that socket receives. Not a ping tool: replies are neither matched to
// requests nor timed; the user registers descriptor() with its select loop, checks
// the type and identifier in each reply and keeps its own times.
#pragma once

#include <cstdint>

class QNTicmpPing {
 public:
  static constexpr int kMessageSize = 48;  // the echo message, without the IP header
  static constexpr int kMaxPacket = 324;   // the most one receive takes

  struct Request {
    uint32_t destination;  // IPv4, host order
    uint16_t identifier;
    uint16_t sequence;
    uint32_t stamp1;
    uint32_t stamp2;
  };

  struct Reply {
    uint32_t source;     // IPv4, host order
    uint8_t ipWord2[4];  // IP header bytes 8..11 as received: TTL, protocol, checksum
    int32_t received;    // bytes received, IP header included
    // The ICMP message behind the IP header, as much of it as arrived; the rest is 0.
    uint8_t message[kMessageSize];
  };

  QNTicmpPing() = default;
  QNTicmpPing(const QNTicmpPing&) = delete;
  QNTicmpPing& operator=(const QNTicmpPing&) = delete;
  ~QNTicmpPing() { close(); }

  // A new raw socket, bound to the interface when a name is given: 0 or a code of
  // QNTnetErrors.h (kIcmpNotPermitted, kIcmpSocketFailed, kIcmpBindFailed).
  [[nodiscard]] int open(const char* interfaceName);
  void close();
  // 0 when the whole 48-byte message went out, else kIcmpSendIncomplete.
  [[nodiscard]] int sendEcho(const Request& request);
  // timeoutUs >= 0 waits for a packet first (0 on time-out); then one receive:
  // 1 with the reply filled.
  [[nodiscard]] int receiveReply(int32_t timeoutUs, Reply& reply);

  // Builds the echo message with its checksum into out.
  static void buildEcho(const Request& request, uint8_t (&out)[kMessageSize]);
  // The Internet checksum of n bytes (n even), as it is stored in the message.
  static uint16_t checksum(const uint8_t* bytes, int n);
  // The reply of one received packet of count bytes (IP header first).
  static void fillReply(const uint8_t* packet, int count, uint32_t source, Reply& reply);

  int descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
};
