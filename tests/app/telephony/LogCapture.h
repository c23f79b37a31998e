// Captures the lines that the process's log link (processLogLink) is handed, through
// its line tap, for the capture's lifetime (one capture at a time).
#pragma once

#include <string>
#include <vector>

namespace qntest {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines received since the last call.
  std::vector<std::string> lines();
  // Drops what arrived so far.
  void clear() { pending_.clear(); }
  // True when a line received since the last lines() or clear() holds text.
  bool has(const std::string& text) const;

 private:
  static void take(void* context, const char* text, int length);
  std::vector<std::string> pending_;
};

}  // namespace qntest
