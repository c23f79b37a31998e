// The web process's parts wired together: the core link, the web copy of the variables,
// the web server on the port of HTTPPORT, the applet relay, the flash banks and the meter
// block, in one select loop. Not the parts' logic: each part does its own work.
#pragma once

#include <string>

#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "html/client/ClientHost.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/MyJavaSock.h"
#include "html/server/ORVANEserver.h"
#include "html/vars/HVmanager.h"

class IPClogger;
class QNTvarSminmax;

class WebProcess : private ClientHost {
 public:
  explicit WebProcess(IPClogger& log);
  ~WebProcess();

  // Connects to the core at host, examines the flash, asks for the variables, reports
  // the versions and runs until the core is lost or a stop is asked: 0, or 1 when a wait
  // of the loop failed.
  int run(const std::string& host);

 private:
  void examineFlash();
  void wire();
  // Moves the web server to the port HTTPPORT now holds, when it changed. Once the
  // server listens, a change waits for the core's verdict first: the core accepts a port
  // only while it is free, and it would no longer be free once this process listened
  // there. The verdict is the core's answer to a request for HTTPPORT, which comes after
  // its handling of the change (and after its correction, when it refused).
  void followHttpPort(QNTvarSminmax& port);
  void startWebServer(int32_t number);
  // The core link's hand-over: to the applet relay and to the web server.
  void forwardToApplet(const QNTudpcommMsg& message) override;
  void setAppletMeterBlock(const void* block) override;
  void configReady(const char* file, uint32_t operation) override;

  IPClogger& log_;
  HVmanager vars_;
  QNTselFDSET loop_;
  MyHtmlClient client_;
  ORVANEserver server_;
  MyJavaSock javaRelay_;
  QNTvknFlashLayout flashLayout_;
  QNTsharedMem meterShare_;
  int32_t listeningPort_ = 0;  // 0: not started yet
  bool verdictPending_ = false;
  uint32_t updatesBeforeVerdict_ = 0;
};
