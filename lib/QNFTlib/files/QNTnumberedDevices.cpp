/*
 * Probes a base name and its numbered nodes with lstat and keeps the outcome as a bit map with the
 * count and the lowest and highest number. has, nameIfPresent and list answer from that snapshot
 * without touching the disk, so it stays as it was until the next scan or clear. rescanPartitions
 * flushes, requests the re-read, flushes again, waits and ends in a scan.
 */
#include "QNFTlib/files/QNTnumberedDevices.h"

#include <chrono>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "QNFTlib/files/QNTfileErrors.h"
#include "platform/blockdev/BlockDevices.h"
#include "platform/board/Board.h"
#include "platform/system/SystemControl.h"

namespace {
bool exists(const QNTstr& unitPath) {
  // lstat looks at the link itself, so a link whose target is gone still counts as present.
  struct stat st {};
  return lstat(platform::unitPath(unitPath.cstr()).c_str(), &st) == 0;
}
}  // namespace

void QNTnumberedDevices::clear() {
  base_.clear();
  std::memset(present_, 0, sizeof present_);
  count_ = 0;
  first_ = -1;
  last_ = -1;
  baseExists_ = false;
}

QNTstr QNTnumberedDevices::nameOf(int n) const { return base_ + QNTstr(static_cast<long long>(n)); }

int QNTnumberedDevices::scan(const QNTstr& base) {
  clear();
  base_ = base;
  baseExists_ = exists(base_);
  for (int n = 0; n < kNumbers; ++n) {
    if (!exists(nameOf(n))) continue;
    // One bit for each number: n = 10 sets bit 2 of present_[1].
    present_[n / 8] = static_cast<uint8_t>(present_[n / 8] | (1u << (n % 8)));
    ++count_;
    // The numbers ascend, so the first hit is the lowest, and last_ ends on the highest.
    if (first_ < 0) first_ = n;
    last_ = n;
  }
  return count_;
}

bool QNTnumberedDevices::has(int n) const {
  // The range test comes first because it guards the index into present_.
  return n >= 0 && n < kNumbers && (present_[n / 8] & (1u << (n % 8))) != 0;
}

int QNTnumberedDevices::nameIfPresent(int n, QNTstr& result) const {
  if (!has(n)) return 0;
  result = nameOf(n);
  return 1;
}

void QNTnumberedDevices::list(QNTlist2<QNTstr>& result) const {
  for (int n = 0; n < kNumbers; ++n) {
    if (has(n)) result.add(nameOf(n));
  }
}

int QNTnumberedDevices::rescanPartitions(const QNTstr& path, int delayMs) {
  (void)platform::systemControl().syncDisks();  // a failed flush does not stop the re-read
  // Both failures return before the scan, so the previous snapshot stays in place.
  switch (platform::blockDevices().rereadPartitions(path.cstr())) {
    case platform::PartitionReread::cannotOpen: return QNNfileError::kRescanOpen;
    case platform::PartitionReread::refused: return QNNfileError::kRescanRefused;
    case platform::PartitionReread::done: break;
  }
  (void)platform::systemControl().syncDisks();
  // Without a delay nothing is scanned: this 0 is no count, and the old snapshot remains.
  if (delayMs < 1) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  return scan(path);
}
