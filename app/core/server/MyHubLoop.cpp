#include "app/core/server/MyHubLoop.h"

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "app/common/IPClogger.h"
#include "app/core/server/CallManager.h"
#include "app/core/server/MyCallHost.h"
#include "app/core/server/MyServer.h"
#include "app/core/server/MyShutdownWatch.h"

int MyHubLoop::run(MyServer& server, IPClogger& log) {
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
  // A signal that breaks off a wait is read from the watch's pipe in the next step.
  const int ran = QNTselLoop(loop).runUntil([&] {
    shutdownWatch.followShutdown();
    // Running, the server is never done: the clock is read only while it shuts down.
    return server.shutdownState() != 0 &&
           server.isShutdownDone(static_cast<uint64_t>(QNFtickUs()), kShutdownGraceUs);
  });
  if (ran != 0) {
    log << QNmLock << "Fatal select() error " << ran << QNmEnd;
    return kFailureStatus;
  }
  log.logLine(1, "Server terminated.");
  return 0;
}
