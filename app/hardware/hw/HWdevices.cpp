/*
 * Brings up the port, the TLio client and the mixer, and takes them down again. The constructor
 * wires each one into the core link as it becomes ready, with the mixer last. The destructor
 * clears the pointers to the mixer and the TLio client before it frees those objects.
 */
#include "hardware/hw/HWdevices.h"

#include <cstdio>
#include <string>

#include "QNFTlib/alsa/QNTalsaCodecMixer.h"
#include "hardware/hw/MyHWclient.h"
#include "hardware/hw/TLio.h"

HWdevices::HWdevices(MyHWclient& client, const char* alsaCard)
    : client_(client), port_(client), poller_(client, port_) {
  // open() probes the CPLD, so it has to come before the version is read.
  port_.open();
  char version[3];
  std::snprintf(version, sizeof version, "%02X", port_.version());
  client_.logLine(1, std::string("Parallel port FPGA version=0x") + version);
  tl_ = std::make_unique<TLio>(&port_, client_);
  client_.setPort(&port_);
  client_.setPoller(&poller_);
  client_.setTl(tl_.get());
  port_.setMirror(tl_.get());
  openMixer(alsaCard);
}

void HWdevices::openMixer(const char* alsaCard) {
  auto mixer = std::make_unique<QNTalsaCodecMixer>();
  const int opened = mixer->open(client_.cpldType2(), alsaCard);
  if (opened != 0) {
    client_.logLine(3, "Cannot init ALSA mixer, error " + std::to_string(opened));
    // A simulated board without a chosen card leaves the mixer out on purpose: no notice.
    if (alsaCard != nullptr && *alsaCard != '\0') client_.sendNotice("ALSA mixer init error!");
    return;
  }
  if (const int r = mixer->setDefaults())
    client_.logLine(3, "ALSA mixer init error " + std::to_string(r));
  if (const int r = mixer->setOutlevel(QNTalsaCodecMixer::maxOutlevel(), 3))
    client_.logLine(3, "ALSA mixer setOutlevel() error " + std::to_string(r));
  // Failed defaults or a failed output level are only logged: a mixer that opened is kept and
  // used.
  mixer_ = std::move(mixer);
  client_.setMixer(mixer_.get());
}

HWdevices::~HWdevices() {
  client_.setMixer(nullptr);
  mixer_.reset();
  port_.setMirror(nullptr);
  client_.setTl(nullptr);
  tl_.reset();
  // The poller works on the port, so it is cancelled before the port closes.
  poller_.cancel();
  port_.close();
  client_.setPort(nullptr);
}
