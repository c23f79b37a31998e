// The loop cable between two USB serial adapters, for one test on the current unit
// root: two pseudo-terminals joined by socat (or, for a fault, by the python3 forwarder
// serial_forwarder.py) and linked as <root>/dev/ttyUSB<first> and <root>/dev/ttyUSB<second>,
// where the simulated board's serial devices look for them. The cable goes with the
// object (its links removed); unplug() pulls it earlier.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace qntest {

class Program;

class SerialLoop {
 public:
  enum class Fault {
    none,    // socat: every byte across
    extra,   // a character 'X' added after the count-th byte from the first to the second
    drop,    // the count-th byte from the first to the second lost
    hangup,  // both ends hang up after count bytes from the first to the second
    late,    // the second end appears count ms after the first
  };

  SerialLoop(int first, int second, Fault fault = Fault::none, int count = 0);
  ~SerialLoop();
  SerialLoop(const SerialLoop&) = delete;
  SerialLoop& operator=(const SerialLoop&) = delete;

  // Waits for the links (the second one only for a cable that brings it at once).
  bool ready(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Ends the cable: both ends hang up and their links go.
  void unplug();
  // The real path of the link of device n.
  static std::string link(int n);

 private:
  int first_, second_;
  Fault fault_;
  std::unique_ptr<Program> cable_;
};

}  // namespace qntest
