// Message building and reading for the system-variable tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "QNFTlib/corelink/QNTudpcommMsg.h"

namespace svartest {

inline std::unique_ptr<QNTudpcommMsg> message() { return std::make_unique<QNTudpcommMsg>(0, 1024); }

// A message holding exactly these bytes, cursor at 0.
inline std::unique_ptr<QNTudpcommMsg> messageOf(const std::string& bytes) {
  auto m = message();
  m->setPayload(bytes.data(), static_cast<int>(bytes.size()));
  return m;
}

inline std::string bytesOf(const QNTudpcommMsg& m) {
  return m.length() == 0 ? std::string()
                         : std::string(reinterpret_cast<const char*>(m.payload()),
                                       static_cast<size_t>(m.length()));
}

// A little-endian 32-bit word as bytes, to write expected items by hand.
inline std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

}  // namespace svartest
