/*
 * Sends 48-byte ICMP echo requests through one raw socket and hands back the packets that socket
 * receives. open() must succeed before sendEcho() or receiveReply(), which both check descriptor_
 * and refuse otherwise. A request passes through buildEcho() and checksum() on its way to the
 * kernel, which adds the IP header; a received packet still carries its header, and fillReply()
 * splits it off. The static functions touch no socket and work on plain buffers.
 */
#include "QNFTlib/net/QNTicmpPing.h"

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "QNFTlib/net/QNTnetErrors.h"
#include "platform/base/UniqueFd.h"

namespace {

constexpr uint8_t kEchoRequest = 8;
constexpr int kFirstDataByte = 0x20;
// The 8-byte ICMP header and the two 4-byte stamps come first, so the counting filler occupies
// bytes 16 to 47 with the values 0x20 to 0x3F.
constexpr int kDataOffset = 16;
constexpr int kMinIpHeader = 20;

// The caller's 16- and 32-bit values go into the message in the host's order (the
// unit's), so that a reply hands back the very bytes the caller put in.
void putHost16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

void putHost32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// The old socket goes first, so a failed open leaves the object closed. The new descriptor stays
// with fd until the binding has passed, so an early return closes it.
int QNTicmpPing::open(const char* interfaceName) {
  close();
  platform::UniqueFd fd(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
  if (!fd)
    return (errno == EPERM || errno == EACCES) ? QNNnetError::kIcmpNotPermitted
                                               : QNNnetError::kIcmpSocketFailed;
  if (interfaceName != nullptr && interfaceName[0] != '\0') {
    // The name and its NUL must fit into IFNAMSIZ bytes; a longer one is refused before the kernel
    // sees it.
    const size_t length = std::strlen(interfaceName);
    if (length >= IFNAMSIZ || ::setsockopt(fd.get(), SOL_SOCKET, SO_BINDTODEVICE, interfaceName,
                                           static_cast<socklen_t>(length)) < 0)
      return QNNnetError::kIcmpBindFailed;
  }
  descriptor_ = fd.release();
  return 0;
}

void QNTicmpPing::close() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  descriptor_ = -1;
}

// Adds big-endian 16-bit words, folds the carries back in and inverts: a sum of 0x2345F becomes
// 0x345F + 2 = 0x3461 and yields 0xCB9E.
uint16_t QNTicmpPing::checksum(const uint8_t* bytes, int n) {
  uint32_t sum = 0;
  for (int i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

void QNTicmpPing::buildEcho(const Request& request, uint8_t (&out)[kMessageSize]) {
  // This also zeroes the checksum field, which has to count as 0 while the sum is taken.
  std::memset(out, 0, sizeof out);
  out[0] = kEchoRequest;
  putHost16(out + 4, request.identifier);
  putHost16(out + 6, request.sequence);
  putHost32(out + 8, request.stamp1);
  putHost32(out + 12, request.stamp2);
  for (int i = kDataOffset; i < kMessageSize; ++i)
    out[i] = static_cast<uint8_t>(kFirstDataByte + i - kDataOffset);
  const uint16_t sum = checksum(out, kMessageSize);
  out[2] = static_cast<uint8_t>(sum >> 8);  // network order, as summed
  out[3] = static_cast<uint8_t>(sum);
}

int QNTicmpPing::sendEcho(const Request& request) {
  if (descriptor_ < 0) return QNNnetError::kIcmpNotOpen;
  uint8_t message[kMessageSize];
  buildEcho(request, message);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(request.destination);
  ssize_t sent = ::sendto(descriptor_, message, sizeof message, 0, reinterpret_cast<sockaddr*>(&to),
                          sizeof to);
  return sent == kMessageSize ? 0 : QNNnetError::kIcmpSendIncomplete;
}

int QNTicmpPing::receiveReply(int32_t timeoutUs, Reply& reply) {
  if (descriptor_ < 0) return QNNnetError::kIcmpNotOpen;
  // A negative timeout skips the wait, and recvfrom then blocks until a packet arrives.
  if (timeoutUs >= 0) {
    pollfd entry{descriptor_, POLLIN, 0};
    // 1500000 us becomes 1 s and 500000000 ns, which keeps the nanoseconds below one second as
    // ppoll requires.
    timespec limit{timeoutUs / 1000000, static_cast<long>(timeoutUs % 1000000) * 1000};
    int ready = ::ppoll(&entry, 1, &limit, nullptr);
    if (ready < 0) return QNNnetError::kIcmpWaitFailed;
    if (ready == 0) return 0;
  }
  uint8_t packet[kMaxPacket];
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  ssize_t n = ::recvfrom(descriptor_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from),
                         &fromLength);
  if (n < 0) return QNNnetError::kIcmpReceiveFailed;
  fillReply(packet, static_cast<int>(n), ntohl(from.sin_addr.s_addr), reply);
  return 1;
}

// The ICMP message starts behind the IP header, whose length the header itself gives
// (options make it longer than 20 bytes); only bytes that arrived are copied.
void QNTicmpPing::fillReply(const uint8_t* packet, int count, uint32_t source, Reply& reply) {
  std::memset(&reply, 0, sizeof reply);
  reply.source = source;
  reply.received = count;
  // Too short for an IP header: just source and received are set, the rest stays 0.
  if (count < kMinIpHeader) return;
  std::memcpy(reply.ipWord2, packet + 8, sizeof reply.ipWord2);
  // The low four bits count 32-bit words: 0x45 gives 20 bytes, 0x46 gives 24. A length below 20,
  // or one that leaves nothing behind the header, keeps the message all zero.
  const int headerLength = (packet[0] & 0x0F) * 4;
  if (headerLength < kMinIpHeader || headerLength >= count) return;
  const int available = count - headerLength;
  std::memcpy(reply.message, packet + headerLength,
              static_cast<size_t>(available < kMessageSize ? available : kMessageSize));
}
