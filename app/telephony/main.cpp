// The telephony process: the call engine of the unit. Connects to the core as the client
// of type Telephony, asks it for the system variables and runs the call-state handler
// from one select loop until the core closes.
#include "QNFTlib/qnstring/QNTstr.h"
#include "QNFTlib/select/QNTselectableSet.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/MyApplication.h"
#include "app/common/MyStopSignals.h"
#include "app/common/tracelog/TelephonyLoggerClient.h"
#include "app/telephony/frame/MyTelephony.h"
#include "app/telephony/frame/MyUdpClient.h"
#include "app/telephony/handler/HandlerEvents.h"

namespace {
// Exit status of a run that could not start or lost the core.
constexpr int kFailureStatus = 1;
}  // namespace

int MyApplication::run() {
  useOlderLibrary();
  IPClogger log("Telephony");
  log.start(*this, nullptr);
  MyTelephony host(log, processLogLink());
  MyUdpClient client(host, log);
  if (client.connectToHub(coreHostStr().cstr()) != 0) {
    log.logLine(1, "WARNING: Cannot connect to server - aborted!");
    log.logLine(1, "Exiting.");
    return kFailureStatus;
  }
  log.logLine(1, "Connected to server.");
  host.setCoreClient(&client);
  host.init();
  int status = 0;
  {
    QNTselectableSet set;
    QNTudpcommMsg& request = client.newMsg();
    request.putU32(ipd_core_sysvarRequestAll);
    (void)client.sendMsg(request, 0);  // a request lost on the way is not repeated
    set.add(&client);
    MyStopWatch stopWatch;
    set.add(&stopWatch);
    log.logLine(1, "Started up.");
    const QNTstr version = IPClogger("").versionStr();
    host.Event(HdlrEvent::kVersion, version.cstr(), version.length() + 1);
    // Until the core announces its close, or the core link is gone (nothing to wait for).
    const QNTselectableSet::RunRule rule{
        [&host] { return static_cast<long long>(host.nextWait()); }, [&host] { host.timeout(); },
        [&client] { return client.serverClosed() || MyStopSignals::requested(); },
        [&client] { return !client.isConnected(); }};
    const int ran = set.runUntil(rule);
    set.remove(&stopWatch);
    if (ran != 0) {
      log.logLine(1, "WARNING: Connection to server lost!");
      status = kFailureStatus;
    }
  }
  log.logLine(1, "Exiting.");
  host.setCoreClient(nullptr);
  return status;
}

int main(int argc, char** argv) {
  return MyApplication::runMain(argc, argv, "Telephony", kFailureStatus);
}
