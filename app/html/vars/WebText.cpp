#include "html/vars/WebText.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/board/Board.h"

namespace {
constexpr int64_t kUsPerSecond = 1000000;
}  // namespace

std::string safeLogText(const char* text) {
  if (text == nullptr) return std::string();
  return platform::escapeLine(std::string_view(text, strnlen(text, kMaxLoggedText)));
}

std::string dateTimeText(QNTti64 time) {
  const int64_t since1601 = time.t / kUsPerSecond - (time.t % kUsPerSecond < 0 ? 1 : 0);
  const time_t seconds = static_cast<time_t>(since1601 - QNTti64::kUs1970 / kUsPerSecond);
  struct tm parts {};
  if (gmtime_r(&seconds, &parts) == nullptr) parts = tm{};
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                static_cast<long long>(parts.tm_year) + 1900, parts.tm_mon + 1, parts.tm_mday,
                parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::string dottedQuad(uint32_t address) {
  char text[20];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

std::string durationText(int64_t microseconds) {
  const int64_t seconds = microseconds > 0 ? microseconds / kUsPerSecond : 0;
  char text[48];
  std::snprintf(text, sizeof text, "%lld-%02d:%02d:%02d", static_cast<long long>(seconds / 86400),
                static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return text;
}
