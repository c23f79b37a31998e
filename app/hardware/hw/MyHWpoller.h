// The 50 ms timer of the hardware process: samples the parallel-port inputs, and every
// 10 s the CPU temperature, every 5 s the CPU load, each with a two-level latch. Not
// the port's logic: HWparallelPort decides what a change means.
#pragma once

#include <cstdint>

#include "QNFTlib/select/QNTselTim.h"
#include "hardware/hw/QNTcpuStat.h"

class HWparallelPort;
class HWportSink;

class MyHWpoller : public QNTselTim {
 public:
  static constexpr int64_t kPeriodUs = 50'000;
  static constexpr int kTemperatureTicks = 200;
  static constexpr int kLoadTicks = 100;
  static constexpr int kOverheat = 85;
  static constexpr int kCooled = 80;
  static constexpr int kHighLoad = 91;
  static constexpr int kLowLoad = 49;
  static constexpr const char* kOverheatNotice =
      "WARNING: CPU is overheating.\nPlease check the ventilation\naround the unit!";

  MyHWpoller(HWportSink& sink, HWparallelPort& port);
  int64_t onTimer(int64_t now) override;

 private:
  void watchTemperature();
  void watchLoad();

  HWportSink* sink_;
  HWparallelPort* port_;
  int32_t temperatureTicks_ = 0;
  uint8_t overheatReported_ = 0;
  QNTcpuStat snapshot_;
  int32_t cpuTicks_ = 0;
  uint8_t highLoadReported_ = 0;
};
