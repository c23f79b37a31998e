// The latest debug lines (message 49) of one attached client, dropped with the client.
// Not a log: nothing here is forwarded, answered or written out on its own.
#pragma once

#include <cstdint>
#include <deque>

#include "QNFTlib/strings/QNTastr.h"

class Debuglog {
 public:
  struct LE {
    uint64_t received;  // QNFtickUs time
    QNTastr text;
  };

  explicit Debuglog(int32_t limit = 20) : limit_(limit) {}

  // Appends with the current QNFtickUs time; the oldest line goes beyond the limit.
  void add(const QNTastr& text);
  // Replaces target with the lines, oldest first, each as its UTC time with
  // milliseconds, ":" and the text, ended by a line end or by " | ".
  void print(QNTastr& target, bool linePerEntry) const;
  const std::deque<LE>& entries() const { return list_; }

 private:
  int32_t limit_;
  std::deque<LE> list_;
};
