// Captures the lines that the process's log link (processLogLink) sends: a stand-in
// log server on a loopback port of its own, to which the link is connected for the
// capture's lifetime. Lines arrive synchronously on loopback, so lines() right after an
// action holds what it logged.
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

  bool connected() const { return connected_; }
  // The texts received since the last call (time stamp removed).
  std::vector<std::string> lines();
  // Drops what arrived so far.
  void clear() { lines(); }
  // True when a line received since the last call holds text (all lines are kept for
  // the following calls of lines()).
  bool has(const std::string& text);

 private:
  void drain();
  int socket_ = -1;
  bool connected_ = false;
  std::vector<std::string> pending_;
};

}  // namespace qntest
