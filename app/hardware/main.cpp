// The hardware process: the unit's board-level I/O (parallel-port GPIO, CPU watch, the
// console beeper, the audio-routing daemon's link) as the hub's client of type Hardware.
#include <memory>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/MyApplication.h"
#include "app/common/MyStopSignals.h"
#include "hardware/hw/BootLog.h"
#include "hardware/hw/HWdevices.h"
#include "hardware/hw/MyBeeper.h"
#include "hardware/hw/MyHWclient.h"
#include "platform/audio/AlsaCard.h"

namespace {
// Exit status of a run that could not start or ended on a failed wait.
constexpr int kFailureStatus = 1;
}  // namespace

int MyApplication::run() {
  IPClogger::setStampClock(IPClogger::StampClock::utc);
  IPClogger log("Hardware");
  log.start(*this, nullptr);
  MyBeeper beeper;
  auto client = std::make_unique<MyHWclient>(&beeper, &log);
  HWbootLog::copy(*client);
  if (beeper.open() != 0)
    client->logLine(3, "Cannot open /dev/console beeper device - no sounds available!");
  const bool connected = client->connectToHub(coreHost.text()) == 0;
  int status = kFailureStatus;
  if (!connected) {
    client->logLine(4, "Cannot connect to server - aborted!");
  } else {
    client->logLine(1, "Connected to server.");
    HWdevices devices(*client, platform::alsaCard("default").c_str());
    const int64_t beepDeadline = beeper.play("a4h4", QNFtickUs());
    client->sendWords(ipd_core_sysvarRequestAll, {}, 0);
    QNTselFDSET loop;
    loop.addTim(&beeper, beepDeadline);
    loop.addTim(&devices.poller(), 1);
    loop.addRcv(client.get(), client->getFd());
    MyStopWatch stopWatch;
    (void)stopWatch.watchOn(loop);  // without it a signal still ends the wait it breaks off
    status = QNTselLoop(loop).runUntil(
                 [&client] { return client->serverClosed() || MyStopSignals::requested(); }) == 0
                 ? 0
                 : kFailureStatus;
  }
  client.reset();
  beeper.playBlocking("h4a4");
  if (connected) beeper.cancel();
  beeper.close();
  log.logLine(1, "Exiting.");
  return status;
}

int main(int argc, char** argv) {
  return MyApplication::runMain(argc, argv, "Hardware", kFailureStatus);
}
