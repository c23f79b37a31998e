/*
 * Copies text byte by byte up to a fixed length, replacing control characters and keeping bytes
 * from 0x80 up.
 */
#include "html/vars/LogText.h"

std::string safeLogText(const char* text) {
  std::string safe;
  if (text == nullptr) return safe;
  for (const char* p = text; *p != '\0' && safe.size() < kMaxLoggedText; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    safe.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
  }
  return safe;
}
