#include "html/server/ORVANEserver.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/drivers/MymainCPLD_fake.h"
#include "QNFTlib/http/QNThttpPostMem.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpRfile.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/http/QNThttpValueParams.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "app/common/IPClogger.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/StaticPath.h"
#include "html/vars/HVmanager.h"
#include "platform/board/Board.h"

namespace {

constexpr int kStatusSeeOther = 12;
constexpr int kLevelInfo = 1;
constexpr int kLevelError = 3;
constexpr uint8_t kAesEbuCpldType = 2;
constexpr uint8_t kOlderPanelId = 60;
constexpr int kRebootRefreshSeconds = 90;

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isStaticFolder(std::string_view path) {
  for (std::string_view folder : {"/images/", "/doc/", "/css/", "/js/"}) {
    if (startsWith(path, folder)) return true;
  }
  return false;
}

QNThttpResponse* redirectTo(const char* location) {
  auto* response = new QNThttpRhtml(0);
  response->setRedirect(kStatusSeeOther, location);
  return response;
}

// Compares all bytes whatever the first difference, so the time taken tells nothing
// about how much of the password was right.
bool sameText(const char* a, const char* b) {
  const size_t na = std::strlen(a), nb = std::strlen(b);
  unsigned difference = na == nb ? 0u : 1u;
  for (size_t i = 0; i < na; ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i % (nb + 1)]);
  return difference == 0;
}

}  // namespace

void TimerReboot::start(ORVANEserver& server, int32_t bank, int64_t delayUs) {
  QNTselFDSET* loop = server.selectLoop();
  if (bank < 0 || bank >= 2 || loop == nullptr) return;
  server_ = &server;
  bank_ = bank;
  (void)loop->addTim(this, loop->now() + delayUs);
}

int64_t TimerReboot::onTimer(int64_t) {
  if (server_ != nullptr && server_->htmlClient() != nullptr)
    server_->htmlClient()->selectBankAndReboot(bank_, true);
  return 0;
}

ORVANEserver::ORVANEserver(HVmanager& vars, IPClogger& log) : vars_(&vars), log_(&log) {
  (void)setLog(&log);
  detectHardware();
}

ORVANEserver::~ORVANEserver() = default;

void ORVANEserver::detectHardware() {
  CHmainCPLD cpld;
  // A probe that finds no known CPLD leaves the fake one in its place.
  if (cpld.probe() != 0 || dynamic_cast<MymainCPLD_fake*>(cpld.cpld()) != nullptr) {
    log_->logLine(kLevelError, "ERROR: Cannot detect motherboard CPLD!");
  } else {
    hasAesEbu_ = cpld.type == kAesEbuCpldType ? 1 : 0;
    CHfplinkR7* link = cpld.createFplink();
    if (link != nullptr) {
      (void)link->identify();
      hasNewOled_ = link->controllerId > kOlderPanelId ? 1 : 0;
    }
    log_->logLine(kLevelInfo, "AES/EBU:" + std::to_string(hasAesEbu_) +
                                  " NewOLED:" + std::to_string(hasNewOled_));
  }
  (void)clockQuery_.open();  // the status page shows what it finds
  // The processor module is checked by the ping test's processor check; until then
  // every unit counts as one with the older module.
  hasNewCpu_ = 0;
  log_->logLine(kLevelInfo, "New CPU SOM:" + std::to_string(hasNewCpu_));
  cpld.releaseHardware();
}

bool ORVANEserver::checkAccess(QNThttpRequest& request) {
  if (!request.parseAuthorization()) return false;
  const char* password = request.password();
  if (password == nullptr) return false;
  const QNTastr expected = vars_->textById(QNNsysvar::PASSWD);
  return sameText(password, expected.text());
}

namespace {

// The bank field of an update form, in memory; it lets go of the server's hold on it.
class BankField : public QNThttpPostMem {
 public:
  static constexpr int kLimit = 64;
  BankField(const QNThttpRequest& request, ORVANEserver& server)
      : QNThttpPostMem(request), server_(server) {
    setLimit(kLimit);
  }
  ~BankField() override { server_.releaseFieldTarget(this); }

 private:
  ORVANEserver& server_;
};

}  // namespace

// The update form's fields; the uploaded files (update archives, configurations) are
// not taken yet, so their requests fail and their connections close.
QNThttpPostBase* ORVANEserver::getPostTarget(QNThttpRequest& request) {
  if (pendingFile_ != nullptr || pendingField_ != nullptr) {
    log_->logLine(kLevelError, "getPostTarget: Upload already in progress");
    return nullptr;
  }
  const char* url = request.url() != nullptr ? request.url() : "";
  if (std::strcmp(url, "/update") != 0) {
    log_->logLine(kLevelError, std::string("getPostTarget: Unknown page requested: ") +
                                   platform::escapeLine(url));
    return nullptr;
  }
  if (request.contentType() != QNThttpRequest::kMultipart) {
    log_->logLine(kLevelError, "getPostTarget: /update: Not multipart/form-data");
    return nullptr;
  }
  QNThttpValueParams disposition;
  disposition.parse(request.partHeader().disposition());
  if (disposition.name(0) == nullptr || std::strcmp(disposition.name(0), "form-data") != 0) {
    log_->logLine(kLevelError, std::string("getPostTarget: /update: Section not form-data (") +
                                   platform::escapeLine(request.partHeader().text()) + ")");
    return nullptr;
  }
  const char* name = disposition.param("name");
  if (name == nullptr || *name == '\0') {
    log_->logLine(kLevelError, "getPostTarget: /update: Has no 'name'");
    return nullptr;
  }
  if (std::strcmp(name, "FIRMWARE_BANK") == 0) {
    auto* field = new BankField(request, *this);
    pendingField_ = field;
    return field;
  }
  if (std::strcmp(name, "sUPLOADFILE") == 0 || std::strcmp(name, "FIRMWARE") == 0) return nullptr;
  log_->logLine(kLevelInfo, std::strcmp(name, "REBOOT") == 0
                                ? "getPostTarget: /update: REBOOT ignored"
                                : "getPostTarget: /update: Unknown 'name'");
  return new QNThttpPostBase(request);
}

void ORVANEserver::releaseFileTarget(const QNThttpPostBase* target) {
  if (pendingFile_ == target) pendingFile_ = nullptr;
}

void ORVANEserver::releaseFieldTarget(const QNThttpPostBase* target) {
  if (pendingField_ == target) pendingField_ = nullptr;
}

void ORVANEserver::configReady(const char*, uint32_t) {}

QNThttpRhtml* ORVANEserver::errorPage(const char* text) { return messagePage("Error", text, 0); }

bool ORVANEserver::bankHoldsSoftware(int32_t bank) const {
  return (bank == 0 || bank == 1) && flashLayout_ != nullptr && flashLayout_->hasBankVersion(bank);
}

void ORVANEserver::startReboot(int32_t bank) { rebootTimer_.start(*this, bank, kRebootDelayUs); }

QNThttpResponse* ORVANEserver::getResponse(QNThttpRequest& request) {
  GetFormResult form(request);
  QNThttpPostBase* upload = nullptr;
  QNThttpPostMem* field = nullptr;
  if (pendingFile_ != nullptr && request.hasPostTarget(pendingFile_)) {
    upload = pendingFile_;
    pendingFile_ = nullptr;
  }
  if (pendingField_ != nullptr && request.hasPostTarget(pendingField_)) {
    field = pendingField_;
    pendingField_ = nullptr;
  }
  putSettingsBits_ = 0;
  const char* path = request.url() != nullptr ? request.url() : "";
  const std::string_view view(path);

  // The meter stream, the JSON state and the command interface answer here once
  // they exist.
  if (startsWith(view, "/tlr/") || startsWith(view, "/json/") || startsWith(view, "/cmd/"))
    return notFoundPage(path);
  if (isStaticFolder(view)) return staticFileResponse(kWebRoot, view);
  if (view == "/" || view == "/status") {
    const HtmlPage* status = findPage("/status");
    return status->invoke(*this, form);
  }
  if (view == "/favicon.ico") return staticFileResponse(kWebRoot, view);
  if (uniqueFiles_.lookup(QNTastr(path)) == QNTastr(kAppletPath))
    return staticFileResponse(kWebRoot, kAppletPath);
  if (!checkAccess(request)) {
    auto* response = new QNThttpRhtml(kAuthBufferBytes);
    (void)response->setAuthHeader(kRealm, QNThttpResponse::kMimeHtml, 0);
    return response;
  }
  if (request.method() == QNThttpRequest::kMethodPost) {
    if (view == "/update") {
      if (upload != nullptr) return errorPage("POST with no or invalid content.");
      if (field != nullptr) {
        rebootBank_ = static_cast<int32_t>(std::strtol(field->data(), nullptr, 10));
        if (bankHoldsSoftware(rebootBank_)) startReboot(rebootBank_);
        return rebootPage(rebootPageRecord, form);
      }
      log_->logLine(kLevelError, "getResponse: /update/ and no POST content");
      return errorPage("POST with no or invalid content.");
    }
    if (upload == nullptr) {
      log_->logLine(kLevelError, "getResponse: no POST file");
      return errorPage("POST has produced no upload file.");
    }
    // The uploaded configuration is taken by the uploads; the request goes on.
  }
  rebootBank_ = -1;
  if (request.argumentCount() > 0) {
    processGetForm(form);
    if (view == "/ping") {
      if (resultText_ == nullptr) return nullptr;  // the ping test answers when done
      QNThttpRhtml* response = newHtmlResponse();
      *response << "<span class='wrapper bold red'>" << resultText_ << "</span>";
      response->finish(QNThttpResponse::kStatusOk);
      return response;
    }
    if (view == "/reboot") {
      if (bankHoldsSoftware(rebootBank_)) {
        startReboot(rebootBank_);
      } else {
        path = "/update";
      }
    }
    if (form.updateRequested == 0 && form.passwordResult != 1) return redirectTo(path);
  }
  return checkedResponse(form, path);
}

// The rules after the access check and the form processing.
QNThttpResponse* ORVANEserver::checkedResponse(GetFormResult& form, const char* path) {
  const std::string_view view(path);
  const HtmlPage* page = findPage(view);
  if (page != nullptr && page->handler != nullptr) return page->invoke(*this, form);
  if (view == kAppletPath) return staticFileResponse(kWebRoot, view);
  if (view == kScreenshotPath) return new QNThttpRfile(kScreenshotPath, nullptr);
  if (view == "/putSettings") return redirectTo("/update");
  if (view == "/stop") {
    requestStop();
    return nullptr;
  }
  if (view == "/reboot") return rebootPage(rebootPageRecord, form);
  // The configuration downloads and the log archive answer here until they exist.
  return notFoundPage(path);
}

// The path is shown escaped: it came from outside and must not add markup to the page.
QNThttpRhtml* ORVANEserver::notFoundPage(const char* path) {
  (void)escaper_.convert(path);
  return errorPage((std::string("Page not found: ") + escaper_.result()).c_str());
}

QNThttpRhtml* ORVANEserver::placeholderPage(const HtmlPage& page, int refreshSeconds,
                                            const char* refreshUrl, bool withDeviceBlock) {
  QNThttpRhtml* response = newHtmlResponse();
  startFramedPage(*response, page, refreshSeconds, refreshUrl, withDeviceBlock);
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}

// Until the pages' own issues land, each shows its framed page with its heading.
#define QN_FRAMED_PAGE(member)                                               \
  QNThttpRhtml* ORVANEserver::member(const HtmlPage& page, GetFormResult&) { \
    return placeholderPage(page, 0, nullptr, false);                         \
  }
QN_FRAMED_PAGE(connectPage)
QN_FRAMED_PAGE(audioPage)
QN_FRAMED_PAGE(codecPage)
QN_FRAMED_PAGE(streamingPage)
QN_FRAMED_PAGE(networkPage)
QN_FRAMED_PAGE(gpioPage)
QN_FRAMED_PAGE(systemPage)
QN_FRAMED_PAGE(softwarePage)
QN_FRAMED_PAGE(logsPage)
QN_FRAMED_PAGE(macPage)
QN_FRAMED_PAGE(metersPage)
QN_FRAMED_PAGE(classicConnectPage)
#undef QN_FRAMED_PAGE

QNThttpRhtml* ORVANEserver::rebootPage(const HtmlPage& page, GetFormResult&) {
  return placeholderPage(page, kRebootRefreshSeconds, "/status", false);
}
