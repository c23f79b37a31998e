// A receiver of the select loop: called when its descriptor is readable. Not a socket:
// the object only watches a descriptor that someone else owns. Deleting it (also from
// inside its own handler) removes it from its loop.
#pragma once

#include <cstdint>

class QNTselFDSET;

class QNTselRcv {
 public:
  QNTselRcv() = default;
  QNTselRcv(const QNTselRcv&) = delete;
  QNTselRcv& operator=(const QNTselRcv&) = delete;
  virtual ~QNTselRcv();
  // False removes the receiver from its loop.
  virtual bool onReceive(int64_t now) = 0;

  void unregister();
  // Watches another descriptor on the same loop: 0 when not registered, else 1 (also
  // when the descriptor was refused or the table is full).
  int setFd(int fd);
  QNTselFDSET* loop() const { return loop_; }

 private:
  friend class QNTselFDSET;
  QNTselFDSET* loop_ = nullptr;
};
