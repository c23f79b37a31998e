// The HTTP application of the web process: an HTTP server on the port of HTTPPORT that
// decides what every request gets (static web content, a page of the page table, an
// error page, a redirect, the Basic challenge, or nothing yet), checks the credentials
// against PASSWD, and is the page host (PageHost.h) of the pages (Pages.h), the
// command interface, the timers and the uploads: it holds what outlives a request (the
// reboot bank, the reboot timer, the hardware features found at start, the state of the
// status and software pages, the stop flag). Not thread-safe: the select loop's thread
// owns it.
#pragma once
#include <cstdint>

#include "QNFTlib/alias/QNTuniqueFiles.h"
#include "QNFTlib/http/QNThttpServer.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "QNFTlib/text/QNTurlToExtChars.h"
#include "app/common/MyLoginGuard.h"
#include "html/server/HtmlPage.h"
#include "html/server/HttpCmd.h"
#include "html/server/PageHost.h"
#include "html/server/R7ping.h"
#include "html/server/SoftwarePage.h"
#include "html/server/StatusPage.h"
#include "html/server/TimerLogger.h"
#include "html/server/Uploads.h"

class HVmanager;
class IPClogger;
class MyHtmlClient;
class QNThttpRhtml;
class QNTvknFlashLayout;
class QNTvknSwUpdateThread;

// Switches the boot bank and reboots once its delay has passed, leaving time to deliver
// the reboot page.
class TimerReboot : public QNTselTim {
 public:
  // Ignored unless 0 <= bank < 2 and the host listens on a loop.
  void start(PageHost& host, int32_t bank, int64_t delayUs);
  int64_t onTimer(int64_t now) override;
  int32_t bank() const { return bank_; }

 private:
  PageHost* host_ = nullptr;
  int32_t bank_ = 0;
};

class ORVANEserver : public QNThttpServer, public PageHost {
 public:
  static constexpr int kBacklog = QNThttpServer::kBacklog;
  static constexpr int kDualStack = 3;
  static constexpr const char* kRealm = "Orvane Configuration";
  static constexpr const char* kWebRoot = "htdocs";
  static constexpr int64_t kRebootDelayUs = 2'000'000;
  static constexpr int kAuthBufferBytes = 1000;
  static constexpr const char* kCpuInfoPath = "/proc/cpuinfo";

  // Detects the hardware (logged) on the way.
  ORVANEserver(HVmanager& vars, IPClogger& log);
  ~ORVANEserver() override;

  QNThttpResponse* getResponse(QNThttpRequest& request) override;
  QNThttpPostBase* getPostTarget(QNThttpRequest& request) override;
  // True when the request's Basic password equals PASSWD byte for byte; the user name is
  // not looked at. An address other than the unit's own is locked for a while after
  // repeated wrong credentials (a request counts once, credentials that do not come do
  // not count), with one log line for each lock; a locked address is refused.
  bool checkAccess(QNThttpRequest& request) override;

  HttpCmd& cmd() { return cmd_; }
  // The uploads and downloads.
  Uploads& uploads() { return uploads_; }
  // A configuration file that storage prepared (message 172): sent to the parked browser.
  void configReady(const char* file, uint32_t operation) { uploads_.configReady(file, operation); }
  QNTvknSwUpdateThread* programmer() const { return software_.programmer.get(); }
  // "Invalid GET parameters!" after a form, or the ping's text; null while a ping runs.
  const char* resultText() const { return resultText_; }

  bool stopRequested() const { return stopRequested_ != 0; }
  void requestStop() { stopRequested_ = 1; }
  void setClient(MyHtmlClient* client) { htmlClient_ = client; }
  void setFlashLayout(QNTvknFlashLayout* layout) { flashLayout_ = layout; }
  void setMeterBlock(const void* block) { meterBlock_ = block; }
  int32_t rebootBank() const { return rebootBank_; }
  const TimerReboot& rebootTimer() const { return rebootTimer_; }
  TimerLogger& logArchiveTimer() { return logArchiveTimer_; }

  // The page host.
  HVmanager* vars() const override { return vars_; }
  IPClogger* log() const override { return log_; }
  MyHtmlClient* htmlClient() const override { return htmlClient_; }
  QNTvknFlashLayout* flashLayout() const override { return flashLayout_; }
  const void* meterBlock() const override { return meterBlock_; }
  bool hasAesEbu() const override { return hasAesEbu_ != 0; }
  bool hasNewOled() const override { return hasNewOled_ != 0; }
  bool hasNewCpu() const override { return hasNewCpu_ != 0; }
  QNTansiToXml& escaper() override { return escaper_; }
  QNTurlToExtChars& urlDecoder() override { return urlDecoder_; }
  QNTuniqueFiles& uniqueFiles() override { return uniqueFiles_; }
  void setRebootBank(int32_t bank) override { rebootBank_ = bank; }
  void setResultText(const char* text) override { resultText_ = text; }
  uint64_t macWritten() const override { return macWritten_; }
  void setMacWritten(uint64_t mac) override { macWritten_ = mac; }
  R7ping& ping() override { return ping_; }
  StatusPageState& statusState() override { return status_; }
  SoftwarePageState& softwareState() override { return software_; }
  QNTselFDSET* selectLoop() const override { return QNThttpServer::selectLoop(); }
  int sendResponse(const QNTsockAddr& peer, QNThttpResponse* response) override {
    return QNThttpServer::sendResponse(peer, response);
  }

 private:
  void detectHardware();
  QNThttpResponse* postResponse(GetFormResult& form, const char* path, bool& goOn);
  QNThttpResponse* queryResponse(GetFormResult& form, const char*& path, bool& goOn);
  QNThttpResponse* checkedResponse(GetFormResult& form, const char* path);
  QNThttpRhtml* notFoundPage(const char* path);
  bool bankHoldsSoftware(int32_t bank) const;
  void startReboot(int32_t bank);

  uint8_t stopRequested_ = 0;
  int32_t rebootBank_ = -1;
  HVmanager* vars_;
  MyHtmlClient* htmlClient_ = nullptr;
  IPClogger* log_;
  TimerLogger logArchiveTimer_;
  TimerReboot rebootTimer_;
  QNTvknFlashLayout* flashLayout_ = nullptr;
  const void* meterBlock_ = nullptr;
  QNTurlToExtChars urlDecoder_;
  QNTansiToXml escaper_;
  uint64_t macWritten_ = 0;
  Uploads uploads_{*this};
  SoftwarePageState software_;
  uint8_t hasAesEbu_ = 0;
  uint8_t hasNewOled_ = 0;
  uint8_t hasNewCpu_ = 0;
  StatusPageState status_;
  QNTuniqueFiles uniqueFiles_;
  R7ping ping_;
  const char* resultText_ = nullptr;
  HttpCmd cmd_{*this};
  MyLoginGuard loginGuard_;
  // The last request whose wrong credentials were counted, and its peer with the port
  // (a later request may take the same storage): one count per request.
  const QNThttpRequest* lastFailure_ = nullptr;
  QNTsockAddr lastFailurePeer_;
};
