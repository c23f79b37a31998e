// Address texts from settings and web forms: the parsers refuse or accept cleanly, and
// every IPv6 address they accept is written back to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "QNFTlib/net/QNTip6Addr.h"
#include "QNFTlib/net/QNTipAddr.h"
#include "QNFTlib/net/QNTmacAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* t = text.c_str();
  uint32_t v4 = 0;
  uint16_t port = 0;
  (void)QNTparseDottedQuad(t, &v4);
  (void)QNTparseIpPort(t, &v4, &port);
  QNTmacAddr mac;
  mac.fromText(t);
  QNTsockAddr any;
  any.fromTextDefaultPort(t, 80);
  any.toText(nullptr, 4, "", true);
  uint8_t bytes[16];
  if (QNTip6Addr::parseText(t, bytes, &port) == 1) {
    for (int flags : {0, 3, 8}) {
      char buffer[kQNTaddrTextSize];
      const char* written = QNTip6Addr::formatText(bytes, buffer, flags, -1);
      uint8_t back[16];
      if (std::strlen(written) >= 3 &&
          (QNTip6Addr::parseText(written, back, nullptr) != 1 || std::memcmp(back, bytes, 16) != 0))
        __builtin_trap();
    }
  }
  return 0;
}
