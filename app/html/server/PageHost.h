// What the pages, the command interface, the timers and the uploads of the web interface
// have of the server that answers the requests: what a page reads (the variables, the
// logger, the core link, the flash layout, the meter block, the hardware found at start,
// the escaper and URL decoder), what it keeps with the server (the reboot bank, the
// form's result text, the last MAC address written, the ping test, the state of the
// status and software pages) and what it sends (a late answer to a parked browser). The
// page framework, which every framed page draws with, is built on it (PageFramework.cpp).
// Not the dispatch of a request: that is the server's own. Not thread-safe: the select
// loop's thread owns it.
#pragma once
#include <cstdint>

class HVmanager;
class HtmlPage;
class IPClogger;
class MyHtmlClient;
class QNTansiToXml;
class QNTastr;
class QNThtmlGen;
class QNThttpRequest;
class QNThttpResponse;
class QNThttpRhtml;
class QNTselFDSET;
class QNTsockAddr;
class QNTuniqueFiles;
class QNTurlToExtChars;
class QNTvknFlashLayout;
class R7ping;
struct SoftwarePageState;
struct StatusPageState;

class PageHost {
 public:
  static constexpr int kPageBufferBytes = 10240;
  static constexpr const char* kAppletPath = "/DoVuvezAutoMenu.jar";
  static constexpr const char* kScreenshotPath = "/tmp/screenshot.png";

  virtual ~PageHost() = default;

  // What a page reads.
  virtual HVmanager* vars() const = 0;
  virtual IPClogger* log() const = 0;
  // Null without a core link.
  virtual MyHtmlClient* htmlClient() const = 0;
  // Null until the process hands it over.
  virtual QNTvknFlashLayout* flashLayout() const = 0;
  // The meter block of the shared memory, null without one.
  virtual const void* meterBlock() const = 0;
  virtual bool hasAesEbu() const = 0;
  virtual bool hasNewOled() const = 0;
  virtual bool hasNewCpu() const = 0;
  virtual QNTansiToXml& escaper() = 0;
  virtual QNTurlToExtChars& urlDecoder() = 0;
  virtual QNTuniqueFiles& uniqueFiles() = 0;
  // True when the request's credentials admit it (a wrong password counts).
  virtual bool checkAccess(QNThttpRequest& request) = 0;
  // True when the request names, in Origin or Referer, a site other than the host it was
  // sent to (its Host field). False without either field.
  static bool fromAnotherSite(const QNThttpRequest& request);

  // What a page keeps with the server.
  // The bank to boot after the reboot page, -1 for none.
  virtual void setRebootBank(int32_t bank) = 0;
  // "Invalid GET parameters!" after a form, or the ping's text; null while a ping runs.
  virtual void setResultText(const char* text) = 0;
  // The last MAC address written by a form, 0 after a failure or before any.
  virtual uint64_t macWritten() const = 0;
  virtual void setMacWritten(uint64_t mac) = 0;
  virtual R7ping& ping() = 0;
  virtual StatusPageState& statusState() = 0;
  virtual SoftwarePageState& softwareState() = 0;

  // What a page sends, and the loop it runs on (null before the server listens).
  virtual QNTselFDSET* selectLoop() const = 0;
  // 0, or the HTTP server's error (the response stays the caller's).
  [[nodiscard]] virtual int sendResponse(const QNTsockAddr& peer, QNThttpResponse* response) = 0;

  // The page framework.
  QNThttpRhtml* newHtmlResponse();
  void writePageHead(QNThtmlGen& gen, const char* title, int refreshSeconds, const char* refreshUrl,
                     bool withDeviceBlock);
  void writePageFrame(QNThtmlGen& gen, const char* heading);
  void startFramedPage(QNThtmlGen& gen, const HtmlPage& page, int refreshSeconds,
                       const char* refreshUrl, bool withDeviceBlock);
  QNThttpRhtml* messagePage(const char* title, const char* text, int refreshSeconds);
  QNThttpRhtml* errorPage(const char* text);
  void appendDeviceManagementBlock(QNTastr& text);
};
