// The processor's time counters of the kernel (the first line of /proc/stat) and the
// load between two snapshots. Not a process monitor: only the whole machine's counters.
#pragma once

#include <cstdint>
#include <string>

class QNTcpuStat {
 public:
  static constexpr const char* kStatPath = "/proc/stat";

  // 0 with a new snapshot; -1 when the file doesn't open or lacks the seven counters
  // (valid stays 0). With doRead false only clears valid.
  int read(bool doRead = true);
  uint64_t idle() const;
  uint64_t sum() const;
  // 1 - idle change / total change of a over b; -1.0 when either is not valid, -2.0 when
  // the total did not grow.
  static double load(const QNTcpuStat& a, const QNTcpuStat& b);
  // load (fresh, kept), then kept becomes fresh.
  static double loadSince(const QNTcpuStat& fresh, QNTcpuStat& kept);

  // The real file the counters come from; /proc is the machine's own, so tests point
  // this at fixture files.
  static void setStatPath(const std::string& realPath);

  uint64_t user = 0, nice = 0, system = 0, idleTime = 0, iowait = 0, irq = 0, softirq = 0;
  uint8_t valid = 0;
};
