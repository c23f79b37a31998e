#include "QNFTlib/net/QNTrtpHeader.h"

namespace {

uint32_t readBigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

int readBigEndian16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

void writeBigEndian32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// The 16-bit difference folded into -32767..32767 the way a wrapping counter moves.
int wrappedDifference(int stored, int reference) {
  int d = stored - reference;
  if (d > 32000) d -= 65536;
  if (d < -32000) d += 65536;
  return d;
}

int swapBytes16(int v) { return ((v & 0xFF) << 8) | ((v >> 8) & 0xFF); }

constexpr int kPayloadTypeA = 14;
constexpr int kPayloadTypeB = 64;
constexpr int kPayloadTypeC = 96;
constexpr int kFixedPayloadHeaderB = 36;

}  // namespace

void QNTrtpHeader::init() {
  word0 = 0x80000000u;
  timestamp = 0;
  ssrc = 0;
  packet = nullptr;
  headerWords = 0;
  packetLength_ = 0;
}

void QNTrtpHeader::swapWords(uint8_t* bytes12) {
  for (int w = 0; w < 3; ++w) {
    uint8_t* p = bytes12 + 4 * w;
    uint8_t a = p[0];
    uint8_t b = p[1];
    p[0] = p[3];
    p[1] = p[2];
    p[2] = b;
    p[3] = a;
  }
}

// Nothing is read before the packet is known to hold it: a datagram shorter than the
// fixed header, or one whose extension header is cut off, is refused with -2.
int QNTrtpHeader::parse(const uint8_t* data, int length) {
  if (data == nullptr) return 0;
  if (length < kFixedSize) return -2;
  word0 = readBigEndian32(data);
  timestamp = readBigEndian32(data + 4);
  ssrc = readBigEndian32(data + 8);
  packet = data + kFixedSize;
  packetLength_ = length - kFixedSize;
  headerWords = 0;
  if (version() != 2) return -1;
  int words = 3 + csrcCount();
  if (hasExtension()) {
    int extensionAt = 4 * words;
    if (extensionAt + 4 > length) return -2;
    words += 1 + readBigEndian16(data + extensionAt + 2);
  }
  if (4 * words > length) return -2;
  headerWords = static_cast<uint32_t>(words);
  return 4 * words;
}

int QNTrtpHeader::write(uint8_t* buffer) const {
  if (buffer != nullptr) {
    writeBigEndian32(buffer, word0);
    writeBigEndian32(buffer + 4, timestamp);
    writeBigEndian32(buffer + 8, ssrc);
  }
  return kFixedSize;
}

int QNTrtpHeader::extension(const uint8_t** outData) const {
  if (!hasExtension() || headerWords == 0) return 0;
  const uint8_t* header = packet + 4 * csrcCount();
  int bytes = 4 * readBigEndian16(header + 2);
  if (bytes == 0) return 0;
  if (outData != nullptr) *outData = header + 4;
  return bytes;
}

// The 16-bit length at payload bytes 2-3, when the payload has them.
int QNTrtpHeader::payloadHeaderField(int* out) const {
  if (headerWords == 0) return 0;
  int headerBehindFixed = 4 * static_cast<int>(headerWords) - kFixedSize;
  if (packetLength_ - headerBehindFixed < 4) return 0;
  *out = readBigEndian16(packet + headerBehindFixed + 2);
  return 1;
}

int QNTrtpHeader::payloadHeaderLength() const {
  int field = 0;
  return payloadHeaderField(&field) ? 4 + field : 0;
}

int QNTrtpHeader::payloadHeaderLengthFor(int flags) const {
  if (headerWords == 0) return 0;
  int type = payloadType();
  if ((type == kPayloadTypeA && (flags & 1)) || (type == kPayloadTypeC && (flags & 4)))
    return payloadHeaderLength();
  if (type == kPayloadTypeB && (flags & 2)) return kFixedPayloadHeaderB;
  return 0;
}

// Small steps are followed directly; a peer that writes the sequence number in the
// other byte order is still followed through the exchanged form.
int QNTrtpHeader::seqDistance(uint16_t reference) const {
  int d = wrappedDifference(sequence(), reference);
  if (d >= -240 && d <= 240) return d;
  int e = wrappedDifference(swapBytes16(sequence()), swapBytes16(reference));
  if (e >= -239 && e <= 239) return e;
  return d;
}
