// Which numbered nodes of a base name exist (base0 to base127: the partitions of a
// flash disk, the serial adapters), found by one scan, and the request that makes a
// block device re-read its partition table before such a scan. Names are unit paths.
// Not a watcher: a scan is a snapshot.
#pragma once

#include <cstdint>

#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/qnstring/QNTstr.h"

class QNTnumberedDevices {
 public:
  static constexpr int kNumbers = 128;

  void clear();
  // base followed by n in decimal.
  QNTstr nameOf(int n) const;
  // Looks up base and base0 .. base127 (links not followed): the count found.
  int scan(const QNTstr& base);
  bool has(int n) const;
  // 1 and the name when n is present, else 0.
  int nameIfPresent(int n, QNTstr& result) const;
  // The names of the present numbers, ascending, appended to result.
  void list(QNTlist2<QNTstr>& result) const;
  // Syncs, has the device re-read its partition table, syncs again and, after delayMs
  // when it is 1 or more, scans the path: the count, 0 without delay, or
  // QNNfileError::kRescanOpen, kRescanRefused.
  int rescanPartitions(const QNTstr& path, int delayMs);

  const QNTstr& base() const { return base_; }
  int count() const { return count_; }
  int first() const { return first_; }
  int last() const { return last_; }
  bool baseExists() const { return baseExists_; }

 private:
  QNTstr base_;
  uint8_t present_[kNumbers / 8] = {};
  int count_ = 0;
  int first_ = -1;
  int last_ = -1;
  bool baseExists_ = false;
};
