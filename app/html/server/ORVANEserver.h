// The HTTP application of the web process: an HTTP server on the port of HTTPPORT that
// decides what every request gets (static web content, a page of the page table, an
// error page, a redirect, the Basic challenge, or nothing yet), checks the credentials
// against PASSWD, draws the framed pages and holds what outlives a request (the reboot
// bank, the reboot timer, the hardware features found at start, the stop flag). Not
// thread-safe: the select loop's thread owns it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QNFTlib/alias/QNTuniqueFiles.h"
#include "QNFTlib/http/QNThttpServer.h"
#include "QNFTlib/net/QNTsockAddr.h"
#include "QNFTlib/select/QNTselTim.h"
#include "QNFTlib/tessline/QNTtlClockQuery.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "QNFTlib/text/QNTurlToExtChars.h"
#include "app/common/MyLoginGuard.h"
#include "html/server/HtmlPage.h"
#include "html/server/HttpCmd.h"
#include "html/server/PageHost.h"
#include "html/server/R7ping.h"
#include "html/server/TimerLogger.h"

class HVmanager;
class IPClogger;
class MyHtmlClient;
class QNThtmlGen;
class QNThttpPostFile;
class QNThttpPostMem;
class QNThttpRhtml;
class QNThttpRstring;
class QNTvknFlashLayout;
class QNTvknSwUpdateThread;
class R7postFile;

class ORVANEserver;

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
  // True when the request names, in Origin or Referer, a site other than the host it was
  // sent to (its Host field): a page of another site sent the browser here. False
  // without either field.
  static bool fromAnotherSite(const QNThttpRequest& request);

  // The JSON state under "/json/" (path follows "/json"): application/json.
  QNThttpRstring* jsonResponse(QNThttpRequest& request, const char* path);
  HttpCmd& cmd() { return cmd_; }

  // A configuration file that storage prepared (message 172): sent to the parked browser.
  void configReady(const char* file, uint32_t operation);
  void releaseFileTarget(const QNThttpPostBase* target);
  void releaseFieldTarget(const QNThttpPostBase* target);
  // A settings part ("buddylist", "system", "network", "zipfn") that holds option bits
  // of its request; released by the part's destructor.
  void holdSettingsPart(const QNThttpPostBase* target, uint32_t bits);
  void releaseSettingsPart(const QNThttpPostBase* target);

  // The uploads and downloads.
  R7postFile* makePostFile(QNThttpRequest& request);
  void processConfigUpload(R7postFile& upload, uint32_t bits);
  QNThttpResponse* configDownload(QNThttpRequest& request, bool zip);
  void sendConfigDownload(const char* file, uint32_t operation);
  QNThttpRhtml* acceptUpdateUpload(R7postFile& upload);
  uint32_t uploadCount() const { return uploadCounter_; }
  const QNTsockAddr& downloadPeer() const { return downloadPeer_; }
  QNTvknSwUpdateThread* programmer() const { return programmer_.get(); }

  // The networks of the last WiFi scan as the network page's table.
  void wifiScanTable(QNThtmlGen& gen);
  // The GET form processing of a checked request with query arguments (GetForm.h).
  void processGetForm(GetFormResult& form);
  // "Invalid GET parameters!" after a form, or the ping's text; null while a ping runs.
  const char* resultText() const { return resultText_; }

  // The page handlers of the page table.
  QNThttpRhtml* connectPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* statusPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* audioPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* codecPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* streamingPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* networkPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* gpioPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* systemPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* softwarePage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* logsPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* macPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* metersPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* classicConnectPage(const HtmlPage& page, GetFormResult& form);
  QNThttpRhtml* rebootPage(const HtmlPage& page, GetFormResult& form);
  // The status tables that the status page's script fetches again (StatusPage.cpp).
  void statusFragment(QNThtmlGen& gen);
  // The file of the time since boot that the status page shows (a unit path); the next
  // page reads the machine's figures again.
  void setUptimeFile(const char* path) {
    uptimeFile_ = path != nullptr ? path : "";
    machine_.read = false;
  }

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
  QNTselFDSET* selectLoop() const override { return QNThttpServer::selectLoop(); }
  int sendResponse(const QNTsockAddr& peer, QNThttpResponse* response) override {
    return QNThttpServer::sendResponse(peer, response);
  }

 private:
  void detectHardware();
  void setTime(const char* text);
  std::string escaped(const char* text);
  void connectionTable(QNThtmlGen& gen, int64_t now);
  void systemTable(QNThtmlGen& gen, int64_t now);
  void audioTable(QNThtmlGen& gen, int64_t now);
  void interfaceTable(QNThtmlGen& gen);
  QNThttpResponse* postResponse(GetFormResult& form, const char* path, bool& goOn);
  QNThttpResponse* queryResponse(GetFormResult& form, const char*& path, bool& goOn);
  QNThttpResponse* checkedResponse(GetFormResult& form, const char* path);
  QNThttpRhtml* notFoundPage(const char* path);
  QNThttpPostBase* updateTarget(QNThttpRequest& request, const char* name);
  QNThttpPostBase* fileTarget(QNThttpRequest& request, const char* page);
  uint32_t takeSettingsBits(const QNThttpRequest& request);
  QNThttpRhtml* programmingPage();
  QNThttpRhtml* programmingResult(int32_t percent);
  void logUnmountLocks();
  bool bankHoldsSoftware(int32_t bank) const;
  void startReboot(int32_t bank);

  uint8_t stopRequested_ = 0;
  int32_t rebootBank_ = -1;
  HVmanager* vars_;
  QNThttpPostBase* pendingFile_ = nullptr;
  QNThttpPostMem* pendingField_ = nullptr;
  MyHtmlClient* htmlClient_ = nullptr;
  IPClogger* log_;
  TimerLogger logArchiveTimer_;
  TimerReboot rebootTimer_;
  QNTvknFlashLayout* flashLayout_ = nullptr;
  const void* meterBlock_ = nullptr;
  QNTurlToExtChars urlDecoder_;
  QNTansiToXml escaper_;
  uint64_t macWritten_ = 0;
  QNTsockAddr downloadPeer_;
  // The settings parts of requests still arriving, each with its bits.
  std::vector<std::pair<const QNThttpPostBase*, uint32_t>> settingsParts_;
  uint32_t uploadCounter_ = 0;
  uint32_t xmlCounter_ = 0;
  uint32_t zipCounter_ = 0;
  std::unique_ptr<QNTvknSwUpdateThread> programmer_;
  uint8_t hasAesEbu_ = 0;
  uint8_t hasNewOled_ = 0;
  uint8_t hasNewCpu_ = 0;
  QNTtlClockQuery clockQuery_;
  QNTuniqueFiles uniqueFiles_;
  R7ping ping_;
  const char* resultText_ = nullptr;
  HttpCmd cmd_{*this};
  std::string uptimeFile_ = "/proc/uptime";
  MyLoginGuard loginGuard_;
  // The last request whose wrong credentials were counted, and its peer with the port
  // (a later request may take the same storage): one count per request.
  const QNThttpRequest* lastFailure_ = nullptr;
  QNTsockAddr lastFailurePeer_;
  // The machine's figures on the status page, read at most once per refresh period of
  // the page: every page of one period shows the same.
  struct MachineFigures {
    bool read = false;
    int64_t readAt = 0;
    int temperature = -1;  // cpuTemperatureCF's result
    int celsius = 0;
    int fahrenheit = 0;
    int64_t uptimeMs = -1;
  };
  MachineFigures machine_;
};
