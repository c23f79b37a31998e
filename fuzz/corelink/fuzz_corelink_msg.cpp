// A received core-link datagram as the receiving process meets it: header first, then
// the message read value by value in an order the input itself chooses. The reads must
// stay inside the payload whatever the datagram claims.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/strings/QNTastr.h"

namespace {

// Reads one value of the kind op names; false once the cursor stops moving.
bool readOne(QNTudpcommMsg& msg, uint8_t op) {
  const int before = msg.readPos();
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  double d;
  QNTastr text;
  uint8_t block[64];
  switch (op % 8) {
    case 0: msg.getU8(u8); break;
    case 1: msg.getU16(u16); break;
    case 2: msg.getU32(u32); break;
    case 3: msg.getU64(u64); break;
    case 4: msg.getDouble(d); break;
    case 5: msg.getAstr(text); break;
    case 6: {
      const char* s = msg.getStringPtr();
      volatile size_t n = std::strlen(s);
      (void)n;
      break;
    }
    default: {
      const int n = op / 8;
      if (const uint8_t* at = msg.getBlockPtr(n)) std::memcpy(block, at, n > 0 ? n : 0);
      msg.getBlock(block, n);
      break;
    }
  }
  return msg.readPos() != before;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t ops = data[0] % 32;
  if (size < 1 + ops) return 0;
  const uint8_t* script = data + 1;
  const uint8_t* datagram = script + ops;
  const size_t length = size - 1 - ops;
  if (length > static_cast<size_t>(QNTudpClient::kHeaderSize + QNTudpClient::kMaxReceivedPayload))
    return 0;

  QNTudpcommMsg msg(QNTudpClient::kHeaderSize, QNTudpClient::kMsgCapacity);
  msg.reserve(QNTudpClient::kMaxReceivedPayload);
  std::memcpy(msg.storage(), datagram, length);
  msg.setReceivedLength(static_cast<int>(length));
  if (length >= static_cast<size_t>(QNTudpClient::kHeaderSize)) (void)QNTudpClient::headerOf(msg);

  uint32_t code = 0;
  msg.getU32(code);
  for (size_t i = 0; i < ops; ++i) readOne(msg, script[i]);
  while (readOne(msg, static_cast<uint8_t>(code++))) {}
  msg.skip(-static_cast<int64_t>(code));

  QNTudpcommMsg copy(QNTudpClient::kHeaderSize, 0);
  copy.copyPayload(msg);
  copy.putBlock(msg.payload(), msg.length()).putU64(code);
  return 0;
}
