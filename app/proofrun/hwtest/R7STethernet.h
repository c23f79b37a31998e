// The Ethernet test: both network ports, the LAN port "eth0" and the WAN port "usb0",
// must report a link in 20 checks in a row, one every half second.
#pragma once

#include <atomic>
#include <cstdint>

#include "QNFTlib/thread/QNTpthreadT.h"
#include "proofrun/hwtest/R7test.h"

class R7STethernet : public R7test {
 public:
  static constexpr int kNotRunning = 0;
  static constexpr int kRunning = 1;
  static constexpr int kPassed = 99;
  static constexpr uint32_t kLanLink = 1;
  static constexpr uint32_t kWanLink = 2;
  static constexpr int kChecksNeeded = 20;
  static constexpr int64_t kCheckPauseUs = 500000;
  static constexpr const char* kLanPort = "eth0";
  static constexpr const char* kWanPort = "usb0";

  R7STethernet();
  QNTastr status() override;
  int state() const { return state_.load(); }
  uint32_t linkBits() const { return linkBits_.load(); }

 protected:
  QNTpthreadBase& thread() override { return thread_; }
  void resetForStart() override {
    state_.store(kNotRunning);
    linkBits_.store(0);
  }

 private:
  void body();

  std::atomic<int32_t> state_{kNotRunning};
  std::atomic<uint32_t> linkBits_{0};
  QNTpthreadT<R7STethernet> thread_;
};
