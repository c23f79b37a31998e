// The web process's parts wired together: the core link, the web copy of the variables,
// the web server on the port of HTTPPORT, the applet relay, the flash banks and the meter
// block, in one select loop. Not the parts' logic: each part does its own work.
#pragma once

#include <string>

#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/MyJavaSock.h"
#include "html/server/ORVANEserver.h"
#include "html/vars/HVmanager.h"

class IPClogger;
class QNTvarSminmax;

class WebProcess {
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
  // Moves the web server to the port HTTPPORT now holds, when it changed.
  void followHttpPort(QNTvarSminmax& port);

  IPClogger& log_;
  HVmanager vars_;
  QNTselFDSET loop_;
  MyHtmlClient client_;
  ORVANEserver server_;
  MyJavaSock javaRelay_;
  QNTvknFlashLayout flashLayout_;
  QNTsharedMem meterShare_;
};
