// The storage process: the configuration store of the unit, the hub's client of type
// Storage.
#include <memory>
#include <string>

#include "QNFTlib/thread/QNFptRegistry.h"
#include "app/common/IPClogger.h"
#include "app/common/MyApplication.h"
#include "storage/store/MyStore.h"
#include "storage/store/StoreLoop.h"
#include "storage/store/TAVIXclient.h"

int MyApplication::run() {
  QNFptinit("PT-Main");
  IPClogger log("Storage");
  log.start(*this, nullptr);
  auto link = std::make_unique<TAVIXclient>();
  const std::string host = coreHost.text();
  if (const int connected = link->connectToHub(host.c_str())) {
    log.logLine(4, "WARNING: Cannot connect to server " + host + ", code " +
                       std::to_string(connected) + " - aborted!");
    log.logLine(1, "Exiting.");
    return StoreLoop::kFailureStatus;
  }
  log.logLine(1, "Connected to server " + host);
  auto store = std::make_unique<MyStore>(MyStore::kConfigFolder, link.get(), log);
  link->setStore(store.get());
  const std::string notices = store->readConfig();
  // The notice is the hub's to keep; a lost one is not sent again.
  if (!notices.empty()) (void)link->sendNotice((MyStore::kNoticeHead + notices).c_str());
  store->lockRootLogin();
  store->sendInitialSet();
  const int status = StoreLoop::run(*link, *store, log);
  link->setStore(nullptr);
  store.reset();
  log.logLine(1, "Exiting.");
  return status;
}

int main(int argc, char** argv) {
  return MyApplication::runMain(argc, argv, "Storage", StoreLoop::kFailureStatus);
}
