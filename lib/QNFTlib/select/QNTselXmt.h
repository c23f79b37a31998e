// A transmitter of the select loop: called when its descriptor is writable. Not a
// socket: the object only watches a descriptor that someone else owns. Deleting it
// (also from inside its own handler) removes it from its loop.
#pragma once

#include <cstdint>

class QNTselFDSET;

class QNTselXmt {
 public:
  QNTselXmt() = default;
  QNTselXmt(const QNTselXmt&) = delete;
  QNTselXmt& operator=(const QNTselXmt&) = delete;
  virtual ~QNTselXmt();
  // False removes the transmitter from its loop.
  virtual bool onTransmit(int64_t now) = 0;

  void unregister();
  QNTselFDSET* loop() const { return loop_; }

 private:
  friend class QNTselFDSET;
  QNTselFDSET* loop_ = nullptr;
};
