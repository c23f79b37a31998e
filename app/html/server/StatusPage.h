// What the status page keeps between requests: the machine's figures of the last
// refresh period, the file of the time since boot and the query of the audio network's
// clock. The server owns one; the page reaches it through its host.
#pragma once
#include <cstdint>
#include <string>

#include "QNFTlib/tessline/QNTtlClockQuery.h"

struct StatusPageState {
  // The machine's figures on the status page, read at most once per refresh period of
  // the page: every page of one period shows the same.
  struct MachineFigures {
    bool read = false;
    int64_t readAt = 0;
    int temperature = -1;  // cpuTemperatureCF's result
    int celsius = 0;
    int fahrenheit = 0;
    int64_t uptimeMs = -1;
  };

  // The file of the time since boot that the status page shows (a unit path); the next
  // page reads the machine's figures again.
  void setUptimeFile(const char* path) {
    uptimeFile = path != nullptr ? path : "";
    machine.read = false;
  }

  QNTtlClockQuery clockQuery;
  std::string uptimeFile = "/proc/uptime";
  MachineFigures machine;
};
