// The hardware process: the unit's board-level I/O (parallel-port GPIO, CPU watch, the
// console beeper, the audio-routing daemon's link) as client type 1 of the hub.
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QNFTlib/alsa/QNTalsaCodecMixer.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/MyApplication.h"
#include "hardware/hw/HWparallelPort.h"
#include "hardware/hw/MyBeeper.h"
#include "hardware/hw/MyHWclient.h"
#include "hardware/hw/MyHWpoller.h"
#include "hardware/hw/TLio.h"
#include "platform/audio/AlsaCard.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"

namespace {

constexpr int64_t kConnectTimeoutUs = 1'000'000;
constexpr const char* kBootLog = "/tmp/dmesgboot.txt";
constexpr const char* kBootLogCopy = "/flash/conf/dmesgboot.txt";

void logLine(IPClogger& log, int level, const char* text) {
  log << QNmLock;
  log.setLevel(level);
  log << text << QNmEnd;
}

// Writes the bytes to the unit path as a new file, never through a symbolic link.
bool writeNoFollow(const char* unitFile, const std::string& bytes) {
  const std::string real = platform::unitPath(unitFile);
  const int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

bool readNoFollow(const char* unitFile, std::string& out) {
  const int fd = ::open(platform::unitPath(unitFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return n == 0;
}

// The kernel's boot messages, kept once per boot in /tmp and copied beside the settings.
void copyBootLog(MyHWclient& log) {
  struct stat st;
  if (::lstat(platform::unitPath(kBootLog).c_str(), &st) != 0) {
    platform::CommandOptions options;
    options.captureOutput = true;
    options.mergeStderr = false;
    const platform::CommandResult r = platform::runCommand({"dmesg", "-s", "64000"}, options);
    if (r.status != 0 || !writeNoFollow(kBootLog, r.output))
      log.logLine(3, "Cannot write the boot log /tmp/dmesgboot.txt");
  }
  std::string bytes;
  if (!readNoFollow(kBootLog, bytes) || !writeNoFollow(kBootLogCopy, bytes)) {
    log.logLine(3, "Cannot copy the boot log to /flash/conf/dmesgboot.txt");
  }
}

}  // namespace

int MyApplication::run() {
  IPClogger::setStampClock(IPClogger::StampClock::utc);
  IPClogger log("Hardware");
  log.start(*this, nullptr);
  MyBeeper beeper;
  auto client = std::make_unique<MyHWclient>(&beeper, &log);
  copyBootLog(*client);
  if (beeper.open() != 0)
    client->logLine(3, "Cannot open /dev/console beeper device - no sounds available!");
  QNTinetAddr hubAddr;
  (void)hubAddr.setHost(coreHost.text(),
                        MyHWclient::kCorePort);  // a bad host fails the connect below
  QNTsockAddr hub;
  hub.setInet(hubAddr);
  if (client->connect(hub, MyHWclient::kClientType, kConnectTimeoutUs) < 0) {
    client->logLine(4, "Cannot connect to server - aborted!");
    client.reset();
    beeper.playBlocking("h4a4");
    beeper.close();
    logLine(log, 1, "Exiting.");
    return 0;
  }
  client->logLine(1, "Connected to server.");
  HWparallelPort port(*client);
  port.open();
  char version[3];
  std::snprintf(version, sizeof version, "%02X", port.version());
  client->logLine(1, std::string("Parallel port FPGA version=0x") + version);
  MyHWpoller poller(*client, port);
  auto tl = std::make_unique<TLio>(&port, *client);
  client->setPort(&port);
  client->setPoller(&poller);
  client->setTl(tl.get());
  port.setMirror(tl.get());
  auto mixer = std::make_unique<QNTalsaCodecMixer>();
  const int opened = mixer->open(client->cpldType2(), platform::alsaCard("default").c_str());
  if (opened != 0) {
    client->logLine(3, "Cannot init ALSA mixer, error " + std::to_string(opened));
    client->sendNotice("ALSA mixer init error!");
    mixer.reset();
  } else {
    if (const int r = mixer->setDefaults())
      client->logLine(3, "ALSA mixer init error " + std::to_string(r));
    if (const int r = mixer->setOutlevel(QNTalsaCodecMixer::maxOutlevel(), 3)) {
      client->logLine(3, "ALSA mixer setOutlevel() error " + std::to_string(r));
    }
    client->setMixer(mixer.get());
  }
  const int64_t beepDeadline = beeper.play("a4h4", QNFtickUs());
  client->sendWords(ipd_core_sysvarRequestAll, {}, 0);
  {
    QNTselFDSET loop;
    loop.addTim(&beeper, beepDeadline);
    loop.addTim(&poller, 1);
    loop.addRcv(client.get(), client->getFd());
    QNTselLoop stepper(loop);
    while (!client->serverClosed()) {
      if (stepper.step(QNFtickUs()) != 0) break;
    }
  }
  client->setMixer(nullptr);
  mixer.reset();
  port.setMirror(nullptr);
  client->setTl(nullptr);
  tl.reset();
  poller.cancel();
  port.close();
  client->setPort(nullptr);
  client.reset();
  beeper.playBlocking("h4a4");
  beeper.cancel();
  beeper.close();
  logLine(log, 1, "Exiting.");
  return 0;
}

int main(int argc, char** argv) { return MyApplication::runMain(argc, argv, "Hardware", 1); }
