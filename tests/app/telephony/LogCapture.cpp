/*
 * Queues each line the log link's tap delivers; lines() hands the queue over and empties it, while
 * has() only looks.
 */
#include "LogCapture.h"

#include "app/common/tracelog/TelephonyLoggerClient.h"

namespace qntest {

LogCapture::LogCapture() { processLogLink().setTap(&LogCapture::take, this); }

LogCapture::~LogCapture() { processLogLink().setTap(nullptr, nullptr); }

void LogCapture::take(void* context, const char* text, int length) {
  // A zero or negative length is stored as an empty line.
  static_cast<LogCapture*>(context)->pending_.emplace_back(text, length > 0 ? length : 0);
}

std::vector<std::string> LogCapture::lines() {
  std::vector<std::string> out;
  out.swap(pending_);
  return out;
}

bool LogCapture::has(const std::string& text) const {
  for (const std::string& line : pending_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace qntest
