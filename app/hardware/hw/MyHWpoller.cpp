/*
 * Counts its own timer ticks to run the slower checks beside the input sampling, and latches what
 * it has reported so that a lasting state isn't reported at each check.
 */
#include "hardware/hw/MyHWpoller.h"

#include <string>

#include "QNFTlib/files/QNTlinuxInfo.h"
#include "hardware/hw/HWparallelPort.h"
#include "hardware/hw/HWportSink.h"

MyHWpoller::MyHWpoller(HWportSink& sink, HWparallelPort& port) : sink_(&sink), port_(&port) {
  snapshot_.read();
}

int64_t MyHWpoller::onTimer(int64_t now) {
  port_->inputStep();
  if (++temperatureTicks_ >= kTemperatureTicks) {
    temperatureTicks_ = 0;
    watchTemperature();
  }
  if (++cpuTicks_ >= kLoadTicks) {
    cpuTicks_ = 0;
    watchLoad();
  }
  return now + kPeriodUs;
}

void MyHWpoller::watchTemperature() {
  // A failed read counts as -1000 C, which is below kCooled and so clears the latch.
  int celsius = -1000;
  if (QNTlinuxInfo().cpuTemperature(&celsius, 1000) != 0) celsius = -1000;
  if (celsius > kOverheat) {
    sink_->logLine(3, "WARNING: Temperature increased to " + std::to_string(celsius) + " C !!!");
    if (!overheatReported_) {
      sink_->sendNotice(kOverheatNotice);
      overheatReported_ = 1;
    }
  } else if (celsius < kCooled) {
    overheatReported_ = 0;
  }
}

void MyHWpoller::watchLoad() {
  QNTcpuStat fresh;
  fresh.read();
  const int load = static_cast<int>(QNTcpuStat::loadSince(fresh, snapshot_) * 100.0);
  // Both crossings are logged: 91 % sets the latch, 60 % then changes nothing, 49 % clears it with
  // a second line.
  const bool change =
      load >= kHighLoad ? !highLoadReported_ : (load <= kLowLoad && highLoadReported_);
  if (!change) return;
  highLoadReported_ = highLoadReported_ ? 0 : 1;
  sink_->logLine(3, "CPU load reached " + std::to_string(load) + " %");
}
