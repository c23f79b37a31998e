// The storage process: the configuration store of the unit.
#include <memory>
#include <string>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "QNFTlib/thread/QNFptRegistry.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/MyApplication.h"
#include "storage/store/MyStore.h"
#include "storage/store/TAVIXbuddyTimer.h"
#include "storage/store/TAVIXclient.h"
#include "storage/store/TAVIXpollTimer.h"
#include "storage/store/TAVIXstopSignals.h"

namespace {

// Exit status of a run that ended on a failure (a select error, an exception).
constexpr int kFailureStatus = 1;
constexpr int64_t kConnectTimeoutUs = 1'000'000;

void logLine(IPClogger& log, int level, const std::string& text) {
  log << QNmLock;
  log.setLevel(level);
  log << text.c_str() << QNmEnd;
}

void sendNotice(TAVIXclient& link, const std::string& notices) {
  QNTudpClient::TxMsg& msg = link.newMsg();
  msg.putU32(ipd_core_notice);
  msg.putString((std::string(MyStore::kNoticeHead) + notices).c_str());
  msg.send(0);
}

// The select loop until the hub ends the link: 0, or kFailureStatus on a select error.
int runLoop(TAVIXclient& link, MyStore& store, IPClogger& log) {
  QNTselFDSET loop;
  TAVIXpollTimer timer(store);
  TAVIXbuddyTimer buddyTimer(store);
  loop.addRcv(&link, link.getFd());
  loop.addTim(&timer, QNFtickUs() + TAVIXpollTimer::kFirstDelayUs);
  loop.addTim(&buddyTimer, 0);
  store.setBuddyTimer(&buddyTimer);
  TAVIXstopSignals stopSignals(loop, link, log);
  QNTselLoop stepper(loop);
  logLine(log, 1, "Started up.");
  int status = 0;
  for (;;) {
    const int step = stepper.step(QNFtickUs());
    if (step != 0 && !stopSignals.caught()) {
      logLine(log, 3, "Select error " + std::to_string(step));
      status = kFailureStatus;
      break;
    }
    if (link.terminated()) {
      logLine(log, 1, "Got termination message");
      break;
    }
  }
  // The timer goes with this frame; a list still waiting is written by the store's end.
  store.setBuddyTimer(nullptr);
  return status;
}

}  // namespace

int MyApplication::run() {
  QNFptinit("PT-Main");
  IPClogger log("Storage");
  log.start(*this, nullptr);
  auto link = std::make_unique<TAVIXclient>();
  QNTinetAddr hubAddr;
  // A host that does not resolve leaves the address unset, and the connect below reports it.
  (void)hubAddr.setHost(coreHost.text(), TAVIXclient::kCorePort);
  QNTsockAddr hub;
  hub.setInet(hubAddr);
  const int connected = link->connect(hub, TAVIXclient::kClientType, kConnectTimeoutUs);
  if (connected < 0) {
    logLine(log, 4,
            std::string("WARNING: Cannot connect to server ") + coreHost.text() + ", code " +
                std::to_string(connected) + " - aborted!");
    logLine(log, 1, "Exiting.");
    return 0;
  }
  logLine(log, 1, std::string("Connected to server ") + coreHost.text());
  auto store = std::make_unique<MyStore>(MyStore::kConfigFolder, link.get(), log);
  link->setStore(store.get());
  const std::string notices = store->readConfig();
  if (!notices.empty()) sendNotice(*link, notices);
  store->lockRootLogin();
  store->sendInitialSet();
  const int status = runLoop(*link, *store, log);
  link->setStore(nullptr);
  store.reset();
  logLine(log, 1, "Exiting.");
  link.reset();
  return status;
}

int main(int argc, char** argv) {
  return MyApplication::runMain(argc, argv, "Storage", kFailureStatus);
}
