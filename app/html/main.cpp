// The web process: the unit's web interface. Connects to the core as the client of type
// HTML, keeps the web copy of the system variables and the unit's status, and runs the
// web server on the port of HTTPPORT from one select loop until the core closes or a
// browser asks it to stop.
#include <csignal>
#include <memory>

#include "QNFTlib/thread/QNFptRegistry.h"
#include "app/common/IPClogger.h"
#include "app/common/MyApplication.h"
#include "html/process/WebProcess.h"

int MyApplication::run() {
  std::signal(SIGPIPE, SIG_IGN);
  QNFptinit("PT-Main");
  IPClogger::setStampClock(IPClogger::StampClock::local);
  IPClogger log("HTML");
  log.start(*this, nullptr);
  auto web = std::make_unique<WebProcess>(log);
  const int status = web->run(coreHost.text());
  web.reset();
  log.logLine(1, "Exiting.");
  return status;
}

int main(int argc, char** argv) { return MyApplication::runMain(argc, argv, "HTML", 1); }
