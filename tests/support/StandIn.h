// A test stand-in of an outside process of the unit (the python3 programs under
// tests/peers/standins/): started with a record file and a command port on 127.0.0.1,
// ended by its id when the object goes. The record holds one JSON object a line of what
// the stand-in received and sent; the helpers here find lines by their fields. Not a
// JSON parser: the record's lines are flat objects written with sorted keys.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qntest {

// The stand-in program of that name (codec, netkeeper) in the source tree.
std::string standInPath(const std::string& name);

class StandIn {
 public:
  // Starts `python3 <script> --record <file> --control <port> args...`, output in logFile.
  StandIn(const std::string& name, const std::string& recordFile, uint16_t controlPort,
          const std::vector<std::string>& args, const std::string& logFile);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  // Polls the record until the stand-in has attached to the core and said "ready".
  bool waitReady(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // Sends one command to the command port: the stand-in's answer ("ok") or "<none>".
  std::string command(const std::string& text);
  // Every line of the record so far.
  std::vector<std::string> lines() const;
  // The lines whose fields all have the given values ({"code", "70"}, {"event", "\"log\""}).
  std::vector<std::string> find(
      const std::vector<std::pair<std::string, std::string>>& fields) const;
  // Polls until find() has at least count lines.
  bool waitFor(const std::vector<std::pair<std::string, std::string>>& fields, size_t count = 1,
               std::chrono::milliseconds deadline = std::chrono::seconds(5)) const;
  bool running();
  pid_t pid() const { return pid_; }
  // Ends the stand-in (SIGTERM, then SIGKILL) and waits for it.
  void stop();

 private:
  std::string record_;
  uint16_t controlPort_;
  pid_t pid_ = -1;
};

// The value of a field of a record line as written (texts with their quotes); empty when absent.
std::string recordField(const std::string& line, const std::string& key);
// Bytes from hex digits, and back.
std::string fromHex(const std::string& hex);
std::string toHex(const std::string& bytes);

}  // namespace qntest
