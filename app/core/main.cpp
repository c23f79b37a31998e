// The core process: the message hub of the unit.
#include <memory>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "app/common/IPClogger.h"
#include "app/common/MyApplication.h"
#include "app/core/server/CallManager.h"
#include "app/core/server/MyCallHost.h"
#include "app/core/server/MyServer.h"
#include "app/core/server/MyShutdownWatch.h"

namespace {

// Exit status of a run that ended on a failure the hub could not mend.
constexpr int kFailureStatus = 1;
constexpr int64_t kShutdownGraceUs = 3'000'000;

int runLoop(MyServer& server, IPClogger& log) {
  QNTselFDSET loop;
  MyCallHost callHost(server);
  CallManager callManager(callHost, [&loop] { return loop.now(); });
  theCallManager = &callManager;
  callManager.registerTimers(loop);
  // Unset when the loop ends, before the call manager goes.
  struct Unset {
    ~Unset() { theCallManager = nullptr; }
  } unset;
  MyShutdownWatch shutdownWatch(server, kShutdownGraceUs);
  loop.addRcv(&server, server.socket().descriptor());
  loop.addTim(&server, QNFtickUs() + MyServer::kTimerPeriodUs);
  if (shutdownWatch.descriptor() >= 0) loop.addRcv(&shutdownWatch, shutdownWatch.descriptor());
  loop.addTim(&shutdownWatch, 0);
  QNTselLoop stepper(loop);
  for (;;) {
    const int64_t now = QNFtickUs();
    const unsigned signalsBefore = MyShutdownWatch::caughtCount();
    const int step = stepper.step(now);
    // A signal that broke off the wait is read from the watch's pipe in the next step.
    if (step < 0 && MyShutdownWatch::caughtCount() == signalsBefore) {
      log << QNmLock << "Fatal select() error " << step << QNmEnd;
      return kFailureStatus;
    }
    shutdownWatch.followShutdown();
    // Running, the server is never done: the clock is read only while it shuts down.
    if (server.shutdownState() != 0 &&
        server.isShutdownDone(static_cast<uint64_t>(QNFtickUs()), kShutdownGraceUs)) {
      log << QNmLock << "Server terminated." << QNmEnd;
      return 0;
    }
  }
}

}  // namespace

int MyApplication::run() {
  IPClogger::setStampClock(IPClogger::StampClock::utc);
  IPClogger log("Core");
  log.start(*this, nullptr);
  auto server = std::make_unique<MyServer>(MyServer::eventMaskFor(coreLogLevel), log);
  const int listened = server->listen(MyServer::kPort);
  if (listened != 0) {
    // The hub that holds the port relies on the board watchdog: leave it armed.
    server->leaveWatchdogArmed();
    log << QNmLock;
    log.setLevel(4);
    log << "Cannot listen at port " << MyServer::kPort << " - 'core' already running?" << QNmEnd;
    return listened;
  }
  const int status = runLoop(*server, log);
  server.reset();
  log << QNmLock << "Exiting." << QNmEnd;
  return status;
}

int main(int argc, char** argv) {
  return MyApplication::runMain(argc, argv, "Core", kFailureStatus);
}
