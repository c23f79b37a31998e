// The devices the hardware process drives once it is connected to the hub: the parallel
// port, its poller, the routing-daemon client and the codec mixer, wired to the core
// link when made and unwired in the reverse order when destroyed. A mixer that does not
// open leaves the process running without one (logged, and a notice to the hub). Not
// the select loop: the process registers the poller and the link on its own loop.
#pragma once

#include <memory>

#include "hardware/hw/HWparallelPort.h"
#include "hardware/hw/MyHWpoller.h"

class MyHWclient;
class QNTalsaCodecMixer;
class TLio;

class HWdevices {
 public:
  // alsaCard: the ALSA card the mixer opens.
  HWdevices(MyHWclient& client, const char* alsaCard);
  ~HWdevices();
  HWdevices(const HWdevices&) = delete;
  HWdevices& operator=(const HWdevices&) = delete;

  MyHWpoller& poller() { return poller_; }
  bool hasMixer() const { return mixer_ != nullptr; }

 private:
  void openMixer(const char* alsaCard);

  MyHWclient& client_;
  HWparallelPort port_;
  MyHWpoller poller_;
  std::unique_ptr<TLio> tl_;
  std::unique_ptr<QNTalsaCodecMixer> mixer_;
};
