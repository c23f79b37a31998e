// The telephony process: the call engine of the unit. Connects to the core as client
// type 6, asks it for the system variables and runs the call-state handler from one
// select loop until the core closes.
#include "QNFTlib/net/QNTinetAddr.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/select/QNTselectableSet.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/MyApplication.h"
#include "app/telephony/engine/MyTelephony.h"
#include "app/telephony/engine/MyUdpClient.h"
#include "app/telephony/engine/TelephonyLoggerClient.h"

namespace {

constexpr uint32_t kCorePort = 7999;
constexpr int kClientType = 6;
constexpr int64_t kConnectTimeoutUs = 1000000;
constexpr int kEventVersion = 84;

// The select loop; ends when the core announces its close, or when the core link is
// gone otherwise (nothing left to wait for).
void runLoop(MyTelephony& host, MyUdpClient& client, QNTselectableSet& set, IPClogger& log) {
  for (;;) {
    const int32_t wait = host.nextWait();
    const int r = set.waitAndDispatch(static_cast<long long>(wait));
    if (r == 0) host.timeout();
    if (r != 0 && client.stopRequested()) return;
    if (r < 0 && !client.isConnected()) {
      log << QNmLock << "WARNING: Connection to server lost!" << QNmEnd;
      return;
    }
  }
}

}  // namespace

int MyApplication::run() {
  useOlderLibrary();
  IPClogger log("Telephony");
  log.start(*this, nullptr);

  MyTelephony host(log, processLogLink());
  MyUdpClient client(host, log);
  QNTinetAddr coreAddr;
  // A host that does not resolve leaves the address unset, and the connect below reports it.
  (void)coreAddr.setHost(coreHostStr().cstr(), kCorePort);
  QNTsockAddr core;
  core.setInet(coreAddr);
  if (client.connect(core, kClientType, kConnectTimeoutUs) != 0) {
    log << QNmLock << "WARNING: Cannot connect to server - aborted!" << QNmEnd;
    log << QNmLock << "Exiting." << QNmEnd;
    return 0;
  }
  log << QNmLock << "Connected to server." << QNmEnd;
  host.setCoreClient(&client);
  host.init();

  {
    QNTselectableSet set;
    QNTudpcommMsg& request = client.newMsg();
    request.putU32(ipd_core_sysvarRequestAll);
    client.sendMsg(request, 0);
    set.add(&client);
    log << QNmLock << "Started up." << QNmEnd;

    QNTstr version;
    {
      IPClogger reader("");
      version = reader.versionStr();
    }
    host.Event(kEventVersion, version.cstr(), version.length() + 1);

    runLoop(host, client, set, log);
  }
  log << QNmLock << "Exiting." << QNmEnd;
  host.setCoreClient(nullptr);
  return 0;
}

int main(int argc, char** argv) { return MyApplication::runMain(argc, argv, "Telephony", 1); }
