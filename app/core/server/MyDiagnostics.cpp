// How the hub ends the process family: the diagnostic dump before a shutdown or a
// reboot it cannot hand on, and the start of a software update (messages 1, 30, 31).
#include <cstdio>
#include <string>

#include "MyClient.h"
#include "MyServer.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "app/common/MessageCodes.h"
#include "app/common/SharedNames.h"
#include "platform/command/CommandRunner.h"

namespace {

struct DumpNames {
  const char* logger;
  const char* telephony;
  const char* kernel;
  const char* config;
};

constexpr DumpNames kCrashNames = {"loggercrash.txt", "telephonyCrash.log.gz", "dmesgcrash.txt",
                                   "dovuvezCrash.conf"};
constexpr DumpNames kRebootNames = {"loggerReboot.txt", "telephonyReboot.log.gz", "dmesgReboot.txt",
                                    "dovuvezReboot.conf"};
constexpr const char* kUpdater = "renewer";
constexpr const char* kTempFolder = "/tmp";
constexpr const char* kUpdaterMode = "15";
constexpr uint32_t kUpdateModeBits = 7;

}  // namespace

void MyServer::onShutdownRequest(MyClient& from) {
  QNTastrs text;
  text << "Server received shutdown request from client type " << from.type();
  logLine(text);
  dumpDiagnostics();
}

void MyServer::dumpDiagnostics() {
  const DumpNames& names = fatalDeath_ ? kCrashNames : kRebootNames;
  const std::string folder = kConfigFolder;
  // The log collector acts on this line: it writes its store, compressed, to the file.
  QNTastrs text;
  text << "Special-dump-to-compressed-file-remote-command: " << folder.c_str() << names.logger;
  logLine(text);
  if (QNTudpServerCli* telephony = lowestOfType(QNNclientType::kTelephony)) {
    QNTudpcommMsg& msg = newMsg();
    msg.putU32(ipd_tel_writeLog).putString((folder + names.telephony).c_str());
    (void)telephony->sendMsg(msg, 0);
  }
  platform::CommandOptions kernelLog;
  kernelLog.outputFile = folder + names.kernel;
  kernelLog.wait = false;
  // Each part of the dump is tried on its own; a missing one does not stop the others.
  (void)platform::runCommand({"dmesg", "-s", "96000"}, kernelLog);
  const std::vector<std::string> copy = {"cp", folder + "dovuvez.conf", folder + names.config};
  std::printf("cmd (%s)\r\n", platform::commandLine(copy).c_str());
  std::fflush(stdout);
  (void)platform::runCommand(copy);
  (void)platform::runCommand({"cp", "/var/log/boot", folder + "boot.last"});
  shutdown();
}

void MyServer::onSystemUpdate(QNTudpcommMsg& msg) {
  QNTastr archive;
  msg.getAstr(archive);
  const std::string copied = std::string(kTempFolder) + "/" + kUpdater;
  if (platform::runCommand({"cp", std::string("bin/") + kUpdater, kTempFolder}).status != 0) {
    QNTastrs text;
    text << "Cannot copy '" << kUpdater << "' to " << kTempFolder;
    logLine(text, 3);
    return;
  }
  // Three separate arguments: neither the archive path nor the unit name is ever read
  // by a shell.
  const std::vector<std::string> start = {copied, archive.text(), varstore_.devName().get().text(),
                                          kUpdaterMode};
  platform::CommandOptions background;
  background.wait = false;
  if (platform::runCommand(start, background).status != 0) {
    QNTastrs text;
    text << "Cannot execute '" << platform::commandLine(start).c_str() << "'";
    logLine(text, 3);
    return;
  }
  QNTastrs text;
  text << "System update request, shutting down, file " << archive.text();
  logLine(text);
  if (QNTudpServerCli* hardware = lowestOfType(QNNclientType::kHardware)) {
    QNTudpcommMsg& started = newMsg();
    started.putU32(ipd_hw_updateStarted).putU8(1);
    (void)hardware->sendMsg(started, 0);
  }
  shutdown();
}

void MyServer::onUpdateMode(QNTudpcommMsg& msg) {
  uint32_t value = 0;
  uint32_t mask = 0;
  if (!msg.getU32(value) || !msg.getU32(mask)) return;
  if (value > kUpdateModeBits || mask < 1 || mask > kUpdateModeBits) return;
  updateMode_ = (updateMode_ & ~mask) | (value & mask);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%03X", updateMode_);
  QNTastrs text;
  text << "System update mode set to " << hex;
  logLine(text);
}
