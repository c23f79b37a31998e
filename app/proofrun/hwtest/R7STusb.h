// The USB test: two USB serial adapters joined by a loop cable. It finds them among
// "/dev/ttyUSB0" to "/dev/ttyUSB9", sets both to raw 19200 bit/s, and sends a random
// text out of both until each has received the other's; 100 such exchanges pass. A read
// error closes both and starts the search again, with the count from 0; there is no
// receive time limit.
#pragma once

#include <atomic>
#include <cstdint>

#include "QNFTlib/files/QNTlxIOdev.h"
#include "QNFTlib/strings/QNTastr.h"
#include "QNFTlib/thread/QNTpthreadT.h"
#include "proofrun/hwtest/R7test.h"

class R7STusb : public R7test {
 public:
  static constexpr int kPorts = 2;
  static constexpr int kPassesNeeded = 100;
  static constexpr int kBaud = 19200;
  static constexpr int64_t kSearchPauseUs = 2000000;
  static constexpr int64_t kPollPauseUs = 1000;
  static constexpr const char* kDevicePrefix = "/dev/ttyUSB";

  R7STusb();
  QNTastr status() override;
  int passes() const { return passes_.load(); }
  int openPorts() const { return openPorts_.load(); }
  bool done() const { return done_.load() != 0; }

 protected:
  QNTpthreadBase& thread() override { return thread_; }
  void resetForStart() override;

 private:
  struct Port {
    QNTlxIOdev device;
    QNTastr deviceName;
  };
  enum class Exchange { passed, readError, stopped };

  void body();
  // Opens the closed ports: false when one could not be set up (the test ends).
  bool openAll();
  bool setUp(int index, const char* name);
  Exchange exchange(const QNTastr& sent);
  void closeAll();

  std::atomic<uint8_t> done_{0};
  std::atomic<int32_t> openPorts_{0};
  std::atomic<int32_t> passes_{0};
  Port ports_[kPorts];
  QNTpthreadT<R7STusb> thread_;
};
