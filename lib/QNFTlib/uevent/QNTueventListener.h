// Receives the kernel's device events (hot-plug events) from a netlink socket and hands
// each event's first line ("add@/devices/...") to the caller. Receiving only: it sends
// nothing to the kernel. Not a device manager: nothing acts on the events here.
#pragma once

#include <cstdint>

class QNTastr;

class QNTueventListener {
 public:
  static constexpr int kBufferSize = 10240;

  QNTueventListener() = default;
  QNTueventListener(const QNTueventListener&) = delete;
  QNTueventListener& operator=(const QNTueventListener&) = delete;
  ~QNTueventListener() { close(); }

  // 0; -1 when the socket cannot be made, -2 when it cannot be bound.
  int open();
  void close();
  // Appends the next event's summary to out, waiting at most timeoutUs (negative: no
  // limit): 1 with an event, 0 when none came, -1 before open, -2 when the wait or the
  // receive failed.
  int receive(QNTastr& out, int64_t timeoutUs);
  int descriptor() const { return descriptor_; }

 private:
  int32_t descriptor_ = -1;
  int32_t bufferSize_ = kBufferSize;
  char* buffer_ = nullptr;
};
