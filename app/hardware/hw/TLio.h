// The hardware process's client of the local audio-routing daemon, as far as the
// process frame drives it: device and stream settings with their change bits. Not yet
// connected to any daemon: connect always fails and the settings only wait.
#pragma once

#include <cstdint>
#include <string>

class TLio {
 public:
  static constexpr int kNotAvailable = -1;
  enum : uint32_t {
    kChangedDevName = 0x01,
    kChangedSrcName = 0x02,
    kChangedDstName = 0x04,
    kChangedXmt = 0x08,
    kChangedRcv = 0x10,
    kChangedNic = 0x20,
    kChangedBackfeed = 0x40,
    kChangedGpioSrc = 0x80,
  };

  bool started() const { return started_; }
  // Marks the client started (one attempt per process life); 0, or an error.
  int connect();
  void applyConfig() {}

  std::string devName, srcName, dstName, gpioSrc1, gpioSrc2;
  int32_t xmt = 0, rcv = 0;
  bool autoBackfeed = false;
  uint32_t nicAddress = 0;
  uint32_t changes = 0;

 private:
  bool started_ = false;
};
