// A packet capture of a test network with dumpcap, read back with tshark: what really
// left a socket, independent of the programs under test. Only inside the test's own
// network namespaces. Not a decoder: tshark's fields are returned as its text.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qntest {

class Capture {
 public:
  // UDP probes of the capture go to this port of probeAddress (the capture filter must
  // let them through; assertions skip them).
  static constexpr uint16_t kProbePort = 9;

  // Starts dumpcap on the interface ("lo", "eth0") with a capture filter, writing file;
  // returns once a probe to probeAddress (an address reached over that interface) is in
  // the file.
  Capture(const std::string& interface, const std::string& filter, const std::string& file,
          uint32_t probeAddress = 0x7F000001);
  ~Capture();
  bool started() const { return started_; }
  // Ends the capture after a last probe has reached the file; the file then holds
  // everything sent before.
  void stop();
  // tshark's fields (-T fields -e ...) of every packet matching the display filter, a line
  // each; RTP is decoded by tshark's heuristic.
  std::vector<std::string> fields(const std::string& displayFilter,
                                  const std::vector<std::string>& names);
  // What dumpcap and the last tshark run printed, for failure messages.
  std::string output() const;

 private:
  std::string file_;
  pid_t pid_ = -1;
  bool started_ = false;
  uint32_t probeAddress_;
  void probe(uint32_t address);
};

}  // namespace qntest
