/*
 * Brings up the web process and then serves it from one select loop until the core is lost or a
 * stop is asked. The constructor hands the shared log and variables to the parts, and run
 * connects, examines the flash, wires the parts and asks for the variables before it enters the
 * loop. Inside the loop, the end condition also follows the HTTPPORT variable, which is what
 * starts or moves the web server. The parts hold pointers to one another from wire on, so the
 * destructor stops the meter users before it releases the shared block.
 */
#include "html/process/WebProcess.h"

#include <cerrno>
#include <cstring>

#include "QNFTlib/print/Dbgdev.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/MyStopSignals.h"
#include "app/common/QNTvarSminmax.h"
#include "app/common/SysvarTable.h"
#include "html/server/R7MeterThread.h"

namespace {
Dbgdev debugOut;
constexpr int32_t kPartitions[QNTvknFlashLayout::kPartitionCount] = {1, 2, 5, 6};
}  // namespace

// Members are built in the order of their declaration, so vars_ exists before server_ receives it.
// The relay gets its port here, and run only asks later whether it is listening.
WebProcess::WebProcess(IPClogger& log)
    : log_(log), client_(log), server_(vars_, log), javaRelay_(log, MyJavaSock::kPort) {
  vars_.log().setOutput(&debugOut);
}

WebProcess::~WebProcess() {
  javaRelay_.cancelTimer();
  // The meter stream's thread outlives this: it must not read the block once detached.
  R7MeterThread::forgetMeters();
  (void)meterShare_.close();
}

int WebProcess::run(const std::string& host) {
  // A failed connection is logged but does not end run; only the initial request for the variables
  // depends on the link.
  if (client_.connectToHub(host.c_str()) != 0) {
    log_.logLine(4, "WARNING: Cannot connect to server " + host);
  } else {
    log_.logLine(1, "Connected to server " + host);
  }
  if (!javaRelay_.listening())
    log_.logLine(3, "Cannot listen on port " + std::to_string(MyJavaSock::kPort) +
                        "  - Java interface not available.");
  examineFlash();
  // Wiring comes before the first message, so client_ already has its variables and flash layout
  // when answers arrive.
  wire();
  if (client_.isConnected()) {
    QNTudpcommMsg& request = client_.newMsg();
    request.putU32(ipd_core_sysvarRequestAll);
    (void)client_.sendMsg(request, 0);  // without it the web server never starts
  }
  client_.sendVersionNumbers();
  client_.checkBootManager();
  log_.logLine(1, "Started up.");
  loop_.addRcv(&client_, client_.getFd());
  if (javaRelay_.listening()) loop_.addRcv(&javaRelay_, javaRelay_.fd());
  MyStopWatch stopWatch;
  (void)stopWatch.watchOn(loop_);  // without it a signal still ends the wait it breaks off
  // HTTPPORT must be in vars_ as a QNTvarSminmax: the static cast checks neither.
  auto& port = *static_cast<QNTvarSminmax*>(vars_.findById(QNNsysvar::HTTPPORT));
  // The condition doubles as the place where the port is followed, so followHttpPort must return
  // quickly when nothing changed.
  const int status = QNTselLoop(loop_).runUntil([&] {
    if (client_.coreLost != 0 || server_.stopRequested() || MyStopSignals::requested()) return true;
    followHttpPort(port);
    return false;
  });
  return status == 0 ? 0 : 1;
}

void WebProcess::examineFlash() {
  // A nonzero code is only logged, and start-up goes on without the bank line.
  if (const int code = flashLayout_.examine("", kPartitions, -1)) {
    log_.logLine(1, "Boot manager init error " + std::to_string(code) + ": " +
                        flashLayout_.errorText().text());
    return;
  }
  log_.logLine(
      1, std::string("Executing ") +
             (flashLayout_.executingBank() == flashLayout_.bootBank() ? "primary" : "secondary") +
             " bank from [" + flashLayout_.execBankDevice().text() + "]");
}

void WebProcess::wire() {
  client_.setHost(this);
  client_.setVars(&vars_);
  client_.setFlashLayout(&flashLayout_);
  server_.setClient(&client_);
  server_.setFlashLayout(&flashLayout_);
  vars_.setCoreClient(&client_);
  javaRelay_.setCoreClient(&client_);
  // The password is looked up when the relay asks for it, so a later change of PASSWD takes effect
  // without wiring again.
  javaRelay_.setPasswordSource([this] { return vars_.textById(QNNsysvar::PASSWD); });
  if (meterShare_.open(MyHtmlClient::kMeterKey, MyHtmlClient::kMeterSize) != 0) {
    log_.logLine(3, "Cannot open meter share!");
  } else {
    server_.setMeterBlock(meterShare_.address);
  }
}

void WebProcess::forwardToApplet(const QNTudpcommMsg& message) {
  javaRelay_.forwardToApplet(message);
}

void WebProcess::setAppletMeterBlock(const void* block) { javaRelay_.setMeterBlock(block); }

void WebProcess::configReady(const char* file, uint32_t operation) {
  server_.configReady(file, operation);
}

void WebProcess::followHttpPort(QNTvarSminmax& port) {
  // Example: listening on 80, HTTPPORT becomes 8080. The first pass sends the request and keeps
  // the counter; once the counter moves, 8080 is started if the variable still holds it. If the
  // core put 80 back, nothing is restarted.
  if (verdictPending_) {
    if (client_.sysvarUpdates == updatesBeforeVerdict_) return;
    // The update flag is consumed together with the verdict; otherwise a correction by the core
    // would look like a new change on the next pass.
    verdictPending_ = false;
    (void)port.takeUpdated();
    if (port.get() != listeningPort_) startWebServer(port.get());
    return;
  }
  if (!port.takeUpdated()) return;
  // With no listening server there is no port to move away from, and without a link no verdict can
  // come, so the start is immediate.
  if (listeningPort_ == 0 || !client_.isConnected()) {
    startWebServer(port.get());
    return;
  }
  QNTudpcommMsg& request = client_.newMsg();
  request.putU32(ipd_core_sysvarRequest).putU32(QNNsysvar::HTTPPORT);
  // A request that was not sent brings no answer, so waiting for one would leave the change
  // pending.
  if (client_.sendMsg(request, 0) != 0) {
    startWebServer(port.get());
    return;
  }
  verdictPending_ = true;
  // Taken before control returns to the loop, so that an answer handled there makes the counter
  // differ.
  updatesBeforeVerdict_ = client_.sysvarUpdates;
}

void WebProcess::startWebServer(int32_t number) {
  const int result = server_.start(static_cast<uint16_t>(number), loop_, ORVANEserver::kBacklog,
                                   ORVANEserver::kDualStack);
  if (result == 0) {
    listeningPort_ = number;
    log_.logLine(1, "Web server started on port " + std::to_string(number));
    return;
  }
  // The text is put together before the logging call, which could change errno.
  const std::string text = "Webserver startup error " + std::to_string(result) + ",port " +
                           std::to_string(number) + " (" + std::strerror(errno) + ")";
  log_.logLine(4, text);
  listeningPort_ = 0;                      // whatever listened before was closed by the start
  (void)client_.sendNotice(text.c_str());  // shown until the next change of the port
}
