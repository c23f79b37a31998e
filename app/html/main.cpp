// The web process: the unit's web interface. Connects to the core as the client of type
// HTML, keeps the web copy of the system variables and the unit's status, and runs the
// web server on the port of HTTPPORT from one select loop until the core closes or a
// browser asks it to stop.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/print/Dbgdev.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/MyApplication.h"
#include "app/common/QNTvarSminmax.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/MyJavaSock.h"
#include "html/server/ORVANEserver.h"
#include "html/vars/HVmanager.h"

namespace {
Dbgdev debugOut;
constexpr int32_t kPartitions[QNTvknFlashLayout::kPartitionCount] = {1, 2, 5, 6};

// Moves the web server to the port HTTPPORT now holds, when it changed.
void followHttpPort(QNTvarSminmax& port, ORVANEserver& server, QNTselFDSET& loop,
                    MyHtmlClient& client, IPClogger& log) {
  if (!port.takeUpdated()) return;
  const int32_t number = port.get();
  const int result = server.start(static_cast<uint16_t>(number), loop, ORVANEserver::kBacklog,
                                  ORVANEserver::kDualStack);
  if (result == 0) {
    log.logLine(1, "Web server started on port " + std::to_string(number));
    return;
  }
  const std::string text = "Webserver startup error " + std::to_string(result) + ",port " +
                           std::to_string(number) + " (" + std::strerror(errno) + ")";
  log.logLine(4, text);
  (void)client.sendNotice(text.c_str());  // shown until the next change of the port
}
}  // namespace

int MyApplication::run() {
  std::signal(SIGPIPE, SIG_IGN);
  QNFptinit("PT-Main");
  IPClogger::setStampClock(IPClogger::StampClock::local);
  IPClogger log("HTML");
  log.start(*this, nullptr);
  HVmanager vars;
  vars.log().setOutput(&debugOut);
  QNTselFDSET loop;
  MyHtmlClient htmlClient(log);
  const std::string host = coreHost.text();
  if (htmlClient.connectToHub(host.c_str()) != 0) {
    log.logLine(4, "WARNING: Cannot connect to server " + host);
  } else {
    log.logLine(1, "Connected to server " + host);
  }
  ORVANEserver server(vars, log);
  MyJavaSock javaRelay(log, MyJavaSock::kPort);
  if (!javaRelay.listening())
    log.logLine(3, "Cannot listen on port " + std::to_string(MyJavaSock::kPort) +
                       "  - Java interface not available.");
  QNTvknFlashLayout flashLayout;
  if (const int code = flashLayout.examine("", kPartitions, -1)) {
    log.logLine(1, "Boot manager init error " + std::to_string(code) + ": " +
                       flashLayout.errorText().text());
  } else {
    log.logLine(
        1, std::string("Executing ") +
               (flashLayout.executingBank() == flashLayout.bootBank() ? "primary" : "secondary") +
               " bank from [" + flashLayout.execBankDevice().text() + "]");
  }
  htmlClient.setRelay(&javaRelay);
  htmlClient.setVars(&vars);
  htmlClient.setFlashLayout(&flashLayout);
  htmlClient.setServer(&server);
  server.setClient(&htmlClient);
  server.setFlashLayout(&flashLayout);
  vars.setCoreClient(&htmlClient);
  javaRelay.setCoreClient(&htmlClient);
  QNTsharedMem meterShare;
  if (meterShare.open(MyHtmlClient::kMeterKey, MyHtmlClient::kMeterSize) != 0) {
    log.logLine(3, "Cannot open meter share!");
  } else {
    server.setMeterBlock(meterShare.address);
  }
  if (htmlClient.isConnected()) {
    QNTudpcommMsg& request = htmlClient.newMsg();
    request.putU32(ipd_core_sysvarRequestAll);
    (void)htmlClient.sendMsg(request, 0);  // without it the web server never starts
  }
  htmlClient.sendVersionNumbers();
  htmlClient.checkBootManager();
  log.logLine(1, "Started up.");
  loop.addRcv(&htmlClient, htmlClient.getFd());
  if (javaRelay.listening()) loop.addRcv(&javaRelay, javaRelay.fd());
  auto& port = *static_cast<QNTvarSminmax*>(vars.findById(QNNsysvar::HTTPPORT));
  const int status = QNTselLoop(loop).runUntil([&] {
    if (htmlClient.coreLost != 0 || server.stopRequested()) return true;
    followHttpPort(port, server, loop, htmlClient, log);
    return false;
  });
  javaRelay.cancelTimer();
  log.logLine(1, "Exiting.");
  (void)meterShare.close();
  return status == 0 ? 0 : 1;
}

int main(int argc, char** argv) { return MyApplication::runMain(argc, argv, "HTML", 1); }
