// An error watcher of the select loop: called when its descriptor reports an
// exceptional condition (out-of-band data). Not for read or write readiness, which
// receivers and transmitters watch. Deleting it removes it from its loop.
#pragma once

#include <cstdint>

class QNTselFDSET;

class QNTselErr {
 public:
  QNTselErr() = default;
  QNTselErr(const QNTselErr&) = delete;
  QNTselErr& operator=(const QNTselErr&) = delete;
  virtual ~QNTselErr();
  // False removes the watcher; a watcher that does not handle the condition stops
  // watching, so that a lasting condition cannot keep the loop spinning.
  virtual bool onError(int64_t now);

  void unregister();
  QNTselFDSET* loop() const { return loop_; }

 private:
  friend class QNTselFDSET;
  QNTselFDSET* loop_ = nullptr;
};
