// The front panel's user interface as the hub's client of type UI: it opens the panel
// with its canvas in the shared frame buffer, builds the windows, asks the core for every
// variable and runs one select loop (the core link, the 60-ms panel poll, the widget
// timers) until the core closes the link, redrawing the panel after every step.
#include <memory>
#include <string>

#include "QNFTlib/alsa/QNTalsaCodecMixer.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/shm/QNTpanelFrame.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/MyApplication.h"
#include "app/common/MyStopSignals.h"
#include "app/ui/framework/R7sysifc.h"
#include "app/ui/process/UIclient.h"
#include "app/ui/process/UIfrontpanel.h"
#include "app/ui/process/UIstart.h"
#include "platform/audio/AlsaCard.h"
#include "widgets/WICtimer.h"

int MyApplication::run() {
  IPClogger log("UI");
  log.start(*this, nullptr);
  auto panel = std::make_unique<UIfrontpanel>(&log);
  const int opened = panel->open(kShmPanelFrameKey);
  if (opened != 0) {
    log.logLine(4, "Cannot init frontpanel, error " + std::to_string(opened) + " - aborted!");
    return opened;
  }
  const bool aes = panel->aesHardware();
  log.logLine(1, std::string("AES/EBU hardware detected: ") + (aes ? "1" : "0"));
  WICtimerHost1 timers;
  panel->buildUi();
  panel->refresh();
  UIclient client(&log);
  panel->sysifc()->coreLink = &client;
  client.attach(panel.get());
  const std::string host = coreHost.text();
  const int connected = client.connectToHub(host.c_str());
  log.logLine(1, connected == 0
                     ? "Connected to server " + host
                     : "Cannot connect to server " + host + ", code " + std::to_string(connected));
  QNTalsaCodecMixer mixer;
  if (mixer.open(aes, platform::alsaCard("default").c_str()) != 0) {
    log.logLine(3, "Cannot initialize ALSA mixer!");
  } else {
    panel->setMixer(&mixer);
  }
  QNTsharedMem meters(UIstart::kMeterKey, UIstart::kMeterBytes);
  if (meters.address == nullptr) {
    log.logLine(3, "Cannot open meter share!");
  } else {
    panel->setMeterShare(&meters);
    log.logLine(1, "Audio meters shared memory opened ok.");
  }
  auto loop = std::make_unique<QNTselFDSET>();
  (void)loop->addRcv(&client, client.getFd());  // refused without a link: nothing arrives
  (void)loop->addTim(panel.get(), QNFtickUs() + UIstart::kFirstPollUs);
  (void)loop->addTim(&timers, 0);
  MyStopWatch stopWatch;
  (void)stopWatch.watchOn(*loop);  // without it a signal still ends the wait it breaks off
  QNTudpClient::TxMsg& request = client.newMsg();
  request.putU32(ipd_core_sysvarRequestAll);
  (void)request.send(0);  // without a core nothing answers anyway
  UIstart::checkUtc(*panel->sysifc());
  const int status = UIstart::runLoop(*loop, client, *panel, log);
  UIstart::blank(*panel);
  loop.reset();
  log.logLine(1, "Exiting.");
  (void)meters.close();
  (void)status;  // a failed wait ends the run as the core's close does
  return 0;
}

int main(int argc, char** argv) { return MyApplication::runMain(argc, argv, "UI", 1); }
