// The hub's short history of user notices (message 40), replayed to every UI and web
// client that attaches. Not the sending of notices: see MyServer::sendNotice.
#pragma once

#include <cstdint>
#include <deque>

#include "QNFTlib/strings/QNTastr.h"

class QNTmsgBuffer {
 public:
  struct M {
    QNTastr text;
    uint32_t code;
    uint64_t time;  // UTC, microseconds since 1601
  };

  explicit QNTmsgBuffer(int32_t limit) : limit_(limit) {}

  // Appends unless the text is empty or repeats the newest entry's text; the oldest
  // entry goes once the list holds more than the limit.
  void add(const QNTastr& text, uint64_t time, uint32_t code);
  const std::deque<M>& entries() const { return list_; }

 private:
  int32_t limit_;
  std::deque<M> list_;
};
