// A packet capture of a test network with dumpcap, read back with tshark: what really
// left a socket, independent of the programs under test. Only inside the test's own
// network namespaces. Not a decoder: tshark's fields are returned as its text.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qntest {

class Capture {
 public:
  // Starts dumpcap on the interface ("lo", "eth0", "any") with a capture filter, writing
  // file; waits until it captures.
  Capture(const std::string& interface, const std::string& filter, const std::string& file);
  ~Capture();
  bool started() const { return started_; }
  // Ends the capture; the file is then complete.
  void stop();
  // tshark's fields (-T fields -e ...) of every packet matching the display filter, a line
  // each; RTP is decoded by tshark's heuristic.
  std::vector<std::string> fields(const std::string& displayFilter, const std::vector<std::string>& names);

 private:
  std::string file_;
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace qntest
