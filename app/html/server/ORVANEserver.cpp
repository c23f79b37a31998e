/*
 * Turns each request into one answer by walking a fixed ladder of tests, where the first match
 * wins. The paths answered early, such as static folders and the status page, come before the
 * password check, and the form, upload and page paths come after it. A null answer means that
 * something else replies later, or that the process is stopping. Bank, result text and login
 * failures live in the server object, so a form handler, a timer and a later request can all see
 * them. The hardware probe runs once, in the constructor, and its flags stay fixed afterwards.
 */
#include "html/server/ORVANEserver.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/drivers/CHmainCPLD.h"
#include "QNFTlib/drivers/MymainCPLD_fake.h"
#include "QNFTlib/http/QNThttpPostMem.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpRfile.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "QNFTlib/http/QNThttpValueParams.h"
#include "QNFTlib/net/QNTip6Addr.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "QNFTlib/update/QNTvknSwUpdateThread.h"
#include "app/common/IPClogger.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/GetForm.h"
#include "html/server/MeterStream.h"
#include "html/server/Pages.h"
#include "html/server/StaticPath.h"
#include "html/vars/HVmanager.h"
#include "platform/board/Board.h"

namespace {

constexpr int kStatusSeeOther = 12;
constexpr int kStatusForbidden = 19;
constexpr int kLevelInfo = 1;
constexpr int kLevelError = 3;
constexpr uint8_t kAesEbuCpldType = 2;
constexpr uint8_t kOlderPanelId = 60;
// The newer processor module.
constexpr int kNewCpuModel = 55;
constexpr const char* kNewCpuName = "E3815";

// A text shorter than the prefix is no problem: substr clamps the length, so "/js" against "/js/"
// just compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isStaticFolder(std::string_view path) {
  for (std::string_view folder : {"/images/", "/doc/", "/css/", "/js/"}) {
    if (startsWith(path, folder)) return true;
  }
  return false;
}

// The host and port of a Host field, lower case, without the port that is the default.
std::string siteKey(std::string_view authority, std::string_view defaultPort) {
  std::string key(authority);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string suffix = ":" + std::string(defaultPort);
  // The size must be strictly greater, so a key that is nothing but the port stays as it is
  // instead of becoming empty. With default port 80, "Unit.local:80" gives "unit.local", while
  // "unit.local:8080" keeps its port.
  if (key.size() > suffix.size() && key.ends_with(suffix)) key.resize(key.size() - suffix.size());
  return key;
}

// The site a URL names ("scheme://[user@]host[:port]/..."), as siteKey gives it; empty
// when it names none ("null", a bare path).
std::string siteOfUrl(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return "";
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  return siteKey(rest, url.substr(0, scheme) == "https" ? "443" : "80");
}

// A request that would change something: a form with values, an upload, a command, the
// reboot or the stop.
bool changesSomething(const QNThttpRequest& request, std::string_view path) {
  return request.method() == QNThttpRequest::kMethodPost || request.argumentCount() > 0 ||
         startsWith(path, "/cmd/") || path == "/stop" || path == "/reboot";
}

QNThttpResponse* forbidden() {
  auto* response = new QNThttpRstring();
  *response << "Forbidden";
  response->setHeader(0, kStatusForbidden);
  return response;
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
  // The index wraps at nb + 1, so it reaches at most the terminator of b and stays inside it even
  // when a is longer. With lengths 4 and 2 the bytes of b read are 0, 1, 2, 0. A length mismatch
  // has already set a bit, and the OR can never clear it again.
  for (size_t i = 0; i < na; ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i % (nb + 1)]);
  return difference == 0;
}

}  // namespace

void TimerReboot::start(PageHost& host, int32_t bank, int64_t delayUs) {
  QNTselFDSET* loop = host.selectLoop();
  if (bank < 0 || bank >= 2 || loop == nullptr) return;
  // The members are set before the timer is queued, since onTimer has nothing else to tell it
  // which host and bank to use.
  host_ = &host;
  bank_ = bank;
  (void)loop->addTim(this, loop->now() + delayUs);
}

// The client is fetched from the host when the delay has passed, not when the timer was started;
// without a core link at that moment nothing is switched.
int64_t TimerReboot::onTimer(int64_t) {
  if (host_ != nullptr && host_->htmlClient() != nullptr)
    host_->htmlClient()->selectBankAndReboot(bank_, true);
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
    // The feature flags are written only in this branch. After a failed probe they keep their
    // initial 0, so the pages treat the unit as one without these features.
    hasAesEbu_ = cpld.type == kAesEbuCpldType ? 1 : 0;
    CHfplinkR7* link = cpld.createFplink();
    if (link != nullptr) {
      (void)link->identify();
      hasNewOled_ = link->controllerId > kOlderPanelId ? 1 : 0;
    }
    log_->logLine(kLevelInfo, "AES/EBU:" + std::to_string(hasAesEbu_) +
                                  " NewOLED:" + std::to_string(hasNewOled_));
  }
  (void)status_.clockQuery.open();  // the status page shows what it finds
  hasNewCpu_ = cpuModelMatches(kNewCpuModel, kNewCpuName, kCpuInfoPath) ? 1 : 0;
  log_->logLine(kLevelInfo, "New CPU SOM:" + std::to_string(hasNewCpu_));
  // Comes last because the link created above belongs to this probe and is read before the
  // hardware is let go.
  cpld.releaseHardware();
}

bool ORVANEserver::checkAccess(QNThttpRequest& request) {
  const bool local = request.peer().isLocalHost();
  char text[64];
  const std::string address = request.peer().toText(text, QNTip6Addr::kMixed, "", false);
  const int64_t now = QNFtickUs();
  // The lock is tested before the password is looked at, so a locked address is refused even with
  // the right one. The unit's own address skips both the lock and the counting.
  if (!local && loginGuard_.isLocked(address, now)) return false;
  const char* password = request.parseAuthorization() ? request.password() : nullptr;
  const QNTastr expected = vars_->textById(QNNsysvar::PASSWD);
  if (password != nullptr && sameText(password, expected.text())) {
    if (!local) loginGuard_.succeed(address);
    return true;
  }
  // Only credentials that came and were wrong count; a header that cannot be parsed counts too,
  // because the test is for the header and not for a password. The pointer and peer pair
  // recognises a second check of the same request, which then returns false without another count.
  if (local || request.headerValue("Authorization") == nullptr ||
      (lastFailure_ == &request && lastFailurePeer_ == request.peer()))
    return false;
  lastFailure_ = &request;
  lastFailurePeer_ = request.peer();
  // The guard's result decides about the log line, and the microseconds of the lock time are
  // divided down to seconds for the text.
  if (loginGuard_.fail(address, now))
    log_->logLine(kLevelError, "Web login from " + address + ": " +
                                   std::to_string(MyLoginGuard::kMaxFailures) +
                                   " wrong passwords, address locked for " +
                                   std::to_string(MyLoginGuard::kLockUs / 1'000'000) + " s");
  return false;
}

bool PageHost::fromAnotherSite(const QNThttpRequest& request) {
  const char* origin = request.headerValue("Origin");
  const char* referer = request.headerValue("Referer");
  if (origin == nullptr && referer == nullptr) return false;
  const char* host = request.headerValue("Host");
  if (host == nullptr) return true;
  const std::string own = siteKey(host, "80");
  for (const char* named : {origin, referer}) {
    if (named != nullptr && siteOfUrl(named) != own) return true;
  }
  return false;
}

bool ORVANEserver::bankHoldsSoftware(int32_t bank) const {
  // The range test comes first, so the -1 that stands for no bank never reaches the flash layout.
  return (bank == 0 || bank == 1) && flashLayout_ != nullptr && flashLayout_->hasBankVersion(bank);
}

void ORVANEserver::startReboot(int32_t bank) { rebootTimer_.start(*this, bank, kRebootDelayUs); }

QNThttpResponse* ORVANEserver::getResponse(QNThttpRequest& request) {
  GetFormResult form(request);
  // Upload, field and settings bits are collected before the first branch, so the early returns
  // below have asked for them as well.
  R7postFile* upload = uploads_.takeFile(request);
  QNThttpPostMem* field = uploads_.takeField(request);
  const uint32_t settingsBits = uploads_.takeSettingsBits(request);
  const char* path = request.url() != nullptr ? request.url() : "";
  const std::string_view view(path);

  // The offset drops the first word but keeps the slash after it: "/tlr/x" is handed on as "/x".
  // The /json/ and /cmd/ branches do the same with their own lengths.
  if (startsWith(view, "/tlr/")) return handleTlrRequest(request, path + 4, *this);
  if (startsWith(view, "/json/")) return jsonResponse(*this, request, path + 5);
  // What a page of another site sends the browser to changes nothing; the static
  // content and the status page change nothing anyway.
  const bool readOnly =
      isStaticFolder(view) || view == "/" || view == "/status" || view == "/favicon.ico";
  // Must stay ahead of the command branch and the form processing, because both act on the
  // request. A GET with arguments to /ping whose Referer names another host ends here, while the
  // same GET without Origin and Referer goes on.
  if (!readOnly && changesSomething(request, view) && fromAnotherSite(request)) return forbidden();
  if (startsWith(view, "/cmd/")) return cmd_.handle(request, path + 4);
  if (isStaticFolder(view)) return staticFileResponse(kWebRoot, view);
  if (view == "/" || view == "/status") {
    const HtmlPage* status = findPage("/status");
    return status->invoke(*this, form);
  }
  if (view == "/favicon.ico") return staticFileResponse(kWebRoot, view);
  // Compares what the lookup gives for the path, not the path itself, so an alias name also leads
  // to the file.
  if (uniqueFiles_.lookup(QNTastr(path)) == QNTastr(kAppletPath))
    return staticFileResponse(kWebRoot, kAppletPath);
  if (!checkAccess(request)) {
    auto* response = new QNThttpRhtml(kAuthBufferBytes);
    (void)response->setAuthHeader(kRealm, QNThttpResponse::kMimeHtml, 0);
    return response;
  }
  if (request.method() == QNThttpRequest::kMethodPost) {
    // Every way through this block returns, so an /update POST never reaches the form processing.
    // A file takes precedence over a field. The reboot page is returned for any field, but the
    // timer starts only if that bank holds software.
    if (view == "/update") {
      if (upload != nullptr) return acceptUpdateUpload(*this, *upload);
      if (field != nullptr) {
        rebootBank_ = static_cast<int32_t>(std::strtol(field->data(), nullptr, 10));
        if (bankHoldsSoftware(rebootBank_)) startReboot(rebootBank_);
        return rebootPage(*this, rebootPageRecord, form);
      }
      log_->logLine(kLevelError, "getResponse: /update/ and no POST content");
      return errorPage("POST with no or invalid content.");
    }
    if (upload == nullptr) {
      log_->logLine(kLevelError, "getResponse: no POST file");
      return errorPage("POST has produced no upload file.");
    }
    uploads_.processConfigUpload(*upload, settingsBits);
  }
  // Clears a bank left by an earlier request, so the test under /reboot sees only what this form
  // sets through setRebootBank. A timer already running is not affected, as it holds its own copy.
  rebootBank_ = -1;
  if (request.argumentCount() > 0) {
    processGetForm(*this, form);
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
        // Without a bootable bank the redirect below goes to the software page instead of the
        // reboot page.
        path = "/update";
      }
    }
    // Redirecting after a form lets the browser fetch the page with a plain GET, so a reload does
    // not send the form again. The two exceptions are answered directly, while the form result
    // still exists.
    if (form.updateRequested == 0 && form.passwordResult != 1) return redirectTo(path);
  }
  return checkedResponse(form, path);
}

// The rules after the access check and the form processing.
QNThttpResponse* ORVANEserver::checkedResponse(GetFormResult& form, const char* path) {
  const std::string_view view(path);
  const HtmlPage* page = findPage(view);
  // A page record without a handler falls through to the fixed paths below.
  if (page != nullptr && page->handler != nullptr) return page->invoke(*this, form);
  if (view == kAppletPath) return staticFileResponse(kWebRoot, view);
  if (view == "/config.xml") return uploads_.configDownload(form.request, false);
  if (view == kScreenshotPath) return new QNThttpRfile(kScreenshotPath, nullptr);
  if (view == "/getSettings") return uploads_.configDownload(form.request, true);
  if (view == "/logzip") {
    // One archive at a time: the timer keeps the peer it has to answer, and a second start would
    // compete for it.
    if (logArchiveTimer_.isActive())
      return errorPage("A file upload is already in progress - please try again later!");
    logArchiveTimer_.start(*this, form.request.peer());
    return nullptr;  // the archive's timer answers
  }
  if (view == "/putSettings") return redirectTo("/update");
  if (view == "/stop") {
    requestStop();
    return nullptr;
  }
  if (view == "/reboot") return rebootPage(*this, rebootPageRecord, form);
  return notFoundPage(path);
}

// The path is shown escaped: it came from outside and must not add markup to the page.
QNThttpRhtml* ORVANEserver::notFoundPage(const char* path) {
  (void)escaper_.convert(path);
  return errorPage((std::string("Page not found: ") + escaper_.result()).c_str());
}

QNThttpPostBase* ORVANEserver::getPostTarget(QNThttpRequest& request) {
  return uploads_.getPostTarget(request);
}
