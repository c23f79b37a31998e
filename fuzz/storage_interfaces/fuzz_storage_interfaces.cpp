// The reader of the flash interfaces file on arbitrary text, and the writers on what
// it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/store/NetConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NetConfig net("/flash/conf/", [] { return int64_t{1}; });
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int result = net.parseInterfaces(text);
  if (result != NetConfig::kOk && result != NetConfig::kIncompleteStatic) __builtin_trap();
  std::string wpa;
  net.setEssid(NetConfig::kWlan0, text.substr(0, 40));
  net.setKey(NetConfig::kWlan0, text.substr(size / 2, 64));
  net.setWlanProtocol(NetConfig::kWlan0, size % 5);
  (void)net.interfacesText();
  // A refused key leaves the previous one in the text: no value may add a line, the
  // file always has its 13 lines.
  (void)net.wpaText(wpa);
  int lines = 0;
  for (char c : wpa) lines += c == '\n' ? 1 : 0;
  if (lines != 13) __builtin_trap();
  std::string out;
  NetConfig::parseQuotedIndexed(text, "essid", out);
  uint32_t address = 0;
  NetConfig::parseQuotedAddress(text, "ip", address);
  return 0;
}
