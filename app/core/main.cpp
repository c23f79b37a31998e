// The core process: the message hub of the unit.
#include <memory>
#include <string>

#include "app/common/IPClogger.h"
#include "app/common/MyApplication.h"
#include "app/core/server/MyHubLoop.h"
#include "app/core/server/MyServer.h"

int MyApplication::run() {
  IPClogger::setStampClock(IPClogger::StampClock::utc);
  IPClogger log("Core");
  log.start(*this, nullptr);
  auto server = std::make_unique<MyServer>(MyServer::eventMaskFor(coreLogLevel), log);
  const int listened = server->listen(MyServer::kPort);
  if (listened != 0) {
    // The hub that holds the port relies on the board watchdog: leave it armed.
    server->leaveWatchdogArmed();
    log.logLine(4, "Cannot listen at port " + std::to_string(MyServer::kPort) +
                       " - 'core' already running?");
    return listened;
  }
  const int status = MyHubLoop::run(*server, log);
  server.reset();
  log.logLine(1, "Exiting.");
  return status;
}

int main(int argc, char** argv) {
  return MyApplication::runMain(argc, argv, "Core", MyHubLoop::kFailureStatus);
}
