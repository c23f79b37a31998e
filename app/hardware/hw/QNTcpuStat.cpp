/*
 * Reads the kernel's summed processor counters into a snapshot and computes the load from the
 * growth between two of them.
 */
#include "hardware/hw/QNTcpuStat.h"

#include <cinttypes>
#include <cstdio>

namespace {
std::string& statPath() {
  static std::string path = QNTcpuStat::kStatPath;
  return path;
}
}  // namespace

void QNTcpuStat::setStatPath(const std::string& realPath) { statPath() = realPath; }

int QNTcpuStat::read(bool doRead) {
  // Cleared first, so that after a failure idle() and sum() give 0 whatever older counters remain.
  valid = 0;
  if (!doRead) return 0;
  FILE* f = std::fopen(statPath().c_str(), "r");
  if (f == nullptr) return -1;
  char label[6] = {};
  uint64_t v[7] = {};
  // The five bytes are the label "cpu" and its two spaces; the numbers follow.
  const bool ok = std::fread(label, 1, 5, f) == 5 &&
                  std::fscanf(f,
                              "%" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64
                              " %" SCNu64,
                              &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 7;
  std::fclose(f);
  if (!ok) return -1;
  user = v[0];
  nice = v[1];
  system = v[2];
  idleTime = v[3];
  iowait = v[4];
  irq = v[5];
  softirq = v[6];
  valid = 1;
  return 0;
}

uint64_t QNTcpuStat::idle() const { return valid ? idleTime + iowait : 0; }

uint64_t QNTcpuStat::sum() const {
  return valid ? user + nice + system + idleTime + iowait + irq + softirq : 0;
}

double QNTcpuStat::load(const QNTcpuStat& a, const QNTcpuStat& b) {
  if (!a.valid || !b.valid) return -1.0;
  // Converted before subtracting, so a shrunken sum turns negative instead of wrapping. With a
  // total growth of 1000 and an idle growth of 250 the load is 0.75.
  const double total = static_cast<double>(a.sum()) - static_cast<double>(b.sum());
  if (total <= 0) return -2.0;
  return 1.0 - (static_cast<double>(a.idle()) - static_cast<double>(b.idle())) / total;
}

double QNTcpuStat::loadSince(const QNTcpuStat& fresh, QNTcpuStat& kept) {
  const double result = load(fresh, kept);
  kept = fresh;
  return result;
}
