#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QNFTlib/containers/QNTbase64Dec.h"

// Decodes arbitrary input with and without line breaks, into the decoder's own buffer
// and in place, and checks that both ways agree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const int n = static_cast<int>(size);
  for (bool lineBreaks : {false, true}) {
    QNTbase64Dec dec(lineBreaks);
    const int own = dec.decodeToBuffer(text, n);
    std::vector<char> inPlace(text, text + size);
    inPlace.push_back('\0');  // room for the NUL of the empty input
    const int placed = dec.decode(inPlace.data(), n, reinterpret_cast<uint8_t*>(inPlace.data()));
    if (own != placed) std::abort();
    if (own > 0 && std::memcmp(dec.buffer(), inPlace.data(), own) != 0) std::abort();
  }
  return 0;
}
