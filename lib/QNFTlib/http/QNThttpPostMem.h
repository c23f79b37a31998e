// An upload target that collects a part's content in memory, optionally up to a limit.
// Not for large files: use QNThttpPostFile for those.
#pragma once

#include "QNFTlib/http/QNThttpPostBase.h"
#include "QNFTlib/http/QNThttpSearchBuf.h"

class QNThttpPostMem : public QNThttpPostBase {
 public:
  explicit QNThttpPostMem(const QNThttpRequest& request) : QNThttpPostBase(request) {}

  // kBodyTooLong once more than limit bytes arrived (the block is stored first).
  [[nodiscard]] int write(const char* data, int length) override;
  // 0: no limit.
  void setLimit(int limit) { limit_ = limit; }

  // The content so far, NUL-terminated.
  const char* data() const { return data_.text(); }
  int length() const { return data_.length(); }

 private:
  QNThttpSearchBuf data_;
  int limit_ = 0;
};
