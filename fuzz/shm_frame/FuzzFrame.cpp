// The frame decoder on a stream from outside, cut into reads by the input itself: a
// frame it reports lies whole inside what it holds, and frames sent by the encoder
// behind any garbage come through once the decoder has resynchronised.
#include <cstdint>
#include <cstring>
#include <vector>

#include "QNFTlib/shm/QNTpacketDec1.h"
#include "QNFTlib/shm/QNTpacketEnc1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QNTpacketDec1 dec(100);
  size_t at = 0;
  while (at < size) {
    const size_t n = 1 + data[at] % 64 < size - at ? 1 + data[at] % 64 : size - at;
    for (int len = dec.put(data + at, static_cast<int>(n)); len > 0; len = dec.dropFrame()) {
      if (len + 4 > dec.length() || dec.frameLength() != len) __builtin_trap();
    }
    at += n;
  }
  // A clean frame after a reset always comes through.
  dec.reset();
  std::vector<uint8_t> payload(data, data + (size > 65535 ? 65535 : size));
  if (payload.empty()) payload.push_back(0x5A);
  QNTpacketEnc1 enc(100);
  (void)enc.appendFrame(payload.data(), static_cast<int>(payload.size()));
  if (dec.put(enc.data(), enc.length()) != static_cast<int>(payload.size())) __builtin_trap();
  if (std::memcmp(dec.payload(), payload.data(), payload.size()) != 0) __builtin_trap();
  return 0;
}
