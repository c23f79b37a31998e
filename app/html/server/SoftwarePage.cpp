// The software page: both banks, the upload, the commit, the bank choice, backup and
// restore of the configuration; while the other bank is programmed, the progress and
// then the result. Also the check of an uploaded archive and the start of programming.
#include "html/server/SoftwarePage.h"

#include <cstring>
#include <string>

#include "QNFTlib/files/QNTlinuxFuser.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/mount/QNTmountErrors.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "QNFTlib/time/QNTpackedDate.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "QNFTlib/update/QNTvknSwUpdateThread.h"
#include "app/common/IPClogger.h"
#include "app/common/MessageCodes.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/FormBuilder.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageFramework.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/server/Uploads.h"
#include "html/vars/HVmanager.h"

namespace {

constexpr int kLevelInfo = 1;
constexpr int kLevelError = 3;
constexpr const char* kProduct = "Orvane";
constexpr int kProgressRefreshSeconds = 3;
constexpr int kFullImageRefreshSeconds = 4;
// softwarePage takes 0 to 99 as still programming; any other value ends the job, a negative one as
// an error code.
constexpr int32_t kDone = 100;
constexpr const char* kTableAttributes =
    "class='vartable' cellpadding='1' style='min-width: 80ex; width: 80ex;'";
constexpr const char* kBankStyle = "style='display:inline-block; width:20ex;'";
constexpr const char* kRunningStyle =
    "style='display:inline-block; width:20ex; font-weight: bold; color: rgb(0, 153, 0);'";

// One hardware rule: software dated before a given day cannot drive a feature that newer units
// have.
struct CompatibilityRow {
  // The day itself passes; only earlier dates are refused.
  QNTpackedDate before;
  // The unit's feature the rule is about; on a unit without it the row has no effect.
  bool HardwareFlags::*flag;
  // Appended directly to the version text, hence the leading blank.
  const char* refusal;
};

// The first matching row gives the message. A package of 10 January 2014 passes the first row on
// any unit and is refused by the second one if the unit has AES/EBU.
const CompatibilityRow kCompatibility[] = {
    {QNTpackedDate(2013, 7, 23), &HardwareFlags::newOled,
     " is not compatible with this hardware because it does not support the new frontpanel "
     "OLED of this unit. Please install version V1.8.0 or later."},
    {QNTpackedDate(2014, 3, 19), &HardwareFlags::aesEbu,
     " is not compatible with this hardware because it does not support the AES/EBU feature of "
     "this unit. Please install version V1.9.20 or later."},
    {QNTpackedDate(2017, 2, 28), &HardwareFlags::newCpu,
     " is not compatible with this hardware because it does not support the new CPU of this "
     "unit. Please install version below V4.0.0"},
};

// open() starts two levels, the start tag and the element. The attributes are written while the
// tag is open, close(1) ends the tag, and the element stays open for the caller, who counts it as
// one level in a later close().
void openWith(QNThtmlGen& gen, const char* name, const char* attributes) {
  gen.open(name);
  gen << attributes;
  gen.close(1);
}

// text goes out as markup, which the bold labels rely on; a text from elsewhere has to be escaped
// by the caller.
void span(QNThtmlGen& gen, const char* style, const char* text) {
  openWith(gen, "span", style);
  gen << text;
  gen.close(1);
}

// The page while the other bank is programmed, its result once the programming ended.
QNThttpRhtml* programmingPage(PageHost& host);
QNThttpRhtml* programmingResult(PageHost& host, int32_t percent);

}  // namespace

SoftwarePageState::SoftwarePageState() = default;

// Defined here because destroying the job held in programmer needs the complete type of the update
// thread.
SoftwarePageState::~SoftwarePageState() = default;

// An empty string means that no rule objects. The version is put into the message as it stands, so
// a caller that shows the message on a page passes a record whose version is already escaped.
std::string hardwareRefusal(const QNTvknSwVersion& record, const HardwareFlags& unit) {
  for (const CompatibilityRow& row : kCompatibility) {
    if (record.date.raw() < row.before.raw() && unit.*row.flag)
      return std::string("The uploaded software ") + record.version.text() + row.refusal;
  }
  return std::string();
}

// Checks the archive step by step and answers with a page at the first objection. The other bank
// is changed only after the checks of product, hardware, version, kind and size; until the
// programmer is handed to the software state, each return destroys it with engine.
QNThttpRhtml* acceptUpdateUpload(PageHost& host, R7postFile& upload) {
  host.log()->logLine(kLevelInfo, "Start programming of " + upload.fileName());
  auto engine = std::make_unique<QNTvknSwUpdateThread>();
  // Gives the same text to the log and the page; logged is false for a refusal that only the
  // browser gets to see.
  const auto refuse = [&](const std::string& text, bool logged) {
    if (logged) host.log()->logLine(kLevelError, safeLogText(text.c_str()));
    return host.errorPage(text.c_str());
  };
  // Texts of the archive go into the page as text, never as markup.
  const auto shown = [&host](const QNTastr& text) {
    (void)host.escaper().convert(text.text());
    // Copied at once, because the escaper is shared through the host and its next conversion
    // replaces the result.
    return std::string(host.escaper().result());
  };
  if (const int code = engine->openArchive(upload.fileName().c_str()); code != 0)
    return refuse("The uploaded file is not an update archive (error " + std::to_string(code) + ")",
                  true);
  // Filled by openArchive, so it may be read only after that call has succeeded.
  const QNTvknSwVersion& record = engine->record();
  if (std::strcmp(record.product.text(), kProduct) != 0)
    return refuse("The uploaded file is for another product (" + shown(record.product) + ")", true);
  // A copy with the escaped version, for the refusal text only; the comparisons and log lines
  // below need the version as the archive gives it.
  QNTvknSwVersion escaped = record;
  escaped.version = QNTastr(shown(record.version).c_str());
  const std::string refusal = hardwareRefusal(
      escaped, HardwareFlags{host.hasNewOled(), host.hasAesEbu(), host.hasNewCpu()});
  if (!refusal.empty()) return refuse(refusal, false);
  const std::string version = shown(record.version);
  // A full image is not programmed here: its path goes to the client's peer in a message, and
  // neither bank is touched by this function.
  if (record.kind == QNTvknSwVersion::kFullImage) {
    if (host.htmlClient() != nullptr) {
      QNTudpcommMsg& message = host.htmlClient()->newMsg();
      message.putU32(ipd_core_systemUpdate).putAstr(QNTastr(upload.fileName().c_str()));
      (void)host.htmlClient()->sendMsg(message, 0);
    }
    // The path has been passed on, so the file must outlast the upload object and this request.
    upload.setRemoveOnDestroy(false);
    const std::string text = "The uploaded file is a full flash update, version " + version +
                             "<BR>\r\nPlease wait while the application is terminated and the "
                             "updater started...<BR><BR>\r\nDO NOT POWER DOWN THE UNIT!!";
    return host.messagePage("Info", text.c_str(), kFullImageRefreshSeconds);
  }
  // Compared with the other bank only, so the version now running may still be installed there. A
  // browser reload, which posts the same file again, ends here once that version is in the bank.
  if (host.flashLayout() != nullptr &&
      std::strcmp(host.flashLayout()->alternateVersion().version.text(), record.version.text()) ==
          0) {
    host.log()->logLine(kLevelError, "Uploaded software " + safeLogText(record.version.text()) +
                                         " already installed!");
    return host.errorPage(
        "This version is already installed!<BR><BR>Did you press the browser's 'reload' button?");
  }
  if (record.kind != QNTvknSwVersion::kPartition)
    return host.errorPage(
        ("The uploaded file type is unknown (" + std::to_string(record.kind) + ")").c_str());
  if (host.flashLayout() != nullptr) {
    // A negative size means that it could not be found out, and the check is then skipped. An
    // image of exactly the bank's size still fits.
    const int64_t bankSize = QNTvknSwUpdate::deviceSize(host.flashLayout()->altBankDevice().text());
    if (bankSize >= 0 && engine->imageSize() > bankSize)
      return refuse("The uploaded image of " + std::to_string(engine->imageSize()) +
                        " bytes is larger than the other bank of " + std::to_string(bankSize) +
                        " bytes",
                    true);
  }
  // Without a flash layout the function ends here at the latest, so the lines below use it
  // unchecked. A failure also returns before the other bank's version is withdrawn.
  if (host.flashLayout() == nullptr || host.flashLayout()->swapBootBank(false) != 0)
    return host.errorPage("Error automatically committing software.");
  // Until the image is whole and read back the bank holds no software.
  if (const int code = host.flashLayout()->withdrawAltVersion(); code != 0) {
    host.log()->logLine(kLevelError, "Withdrawing the other bank's version.txt failed with code " +
                                         std::to_string(code));
    return host.errorPage(
        ("Cannot withdraw version info of the other bank, error " + std::to_string(code)).c_str());
  }
  // Set before the start, because the thread reads the archive after this request and its upload
  // object are gone.
  upload.setRemoveOnDestroy(false);
  if (const int code = engine->start(host.flashLayout()->altBankDevice().text()); code != 0) {
    // The upload no longer removes its file, so after a failed start it has to be done here.
    engine->deleteArchive();
    host.log()->logLine(kLevelError,
                        "Background programmer did not start, error " + std::to_string(code));
    return host.errorPage("Programming thread did not start!");
  }
  // Stored only after a successful start: a non-null programmer is what makes softwarePage show
  // the progress. Moving the pointer leaves the thread object in place, so record can still be
  // used in the log line below.
  host.softwareState().programmer = std::move(engine);
  host.log()->logLine(
      kLevelInfo, "Now programming " + safeLogText(record.version.text()) + " in the background!");
  return programmingPage(host);
}

namespace {

// Needs a programmer and a flash layout, both of which are used unchecked. Each refresh asks for
// the page again and so reads a new percentage.
QNThttpRhtml* programmingPage(PageHost& host) {
  // Looked up because the upload's handler has no page record to pass on; "/update" must therefore
  // stay in the page table.
  const HtmlPage* page = findPage("/update");
  QNThttpRhtml* response = host.newHtmlResponse();
  host.startFramedPage(*response, *page, kProgressRefreshSeconds, nullptr, false);
  *response << "<BR>";
  response->big(2);
  *response << "Programming: " << host.softwareState().programmer->percent() << " % done...";
  response->close(2);
  *response << "<BR><BR>(" << host.flashLayout()->altBankDevice().text() << ")";
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}

void logUnmountLocks(PageHost& host) {
  QNTlinuxFuser fuser;
  const char* mountPoint = QNTvknFlashLayout::altMountPoint();
  // A failure is an errno value, as the use of strerror shows; the list is then left out.
  const int code = fuser.find(mountPoint, true);
  if (code != 0) {
    host.log()->logLine(kLevelError, std::string("Unmount error, lock checking failed with '") +
                                         std::strerror(code) + "'");
    return;
  }
  host.log()->logLine(kLevelError, std::string("Unmount error, files locking ") + mountPoint + ":");
  for (int i = 0; i < fuser.results().count(); ++i) {
    const QNTlinuxFuser::R& user = *fuser.results().at(i);
    std::string line = "   ";
    // Three fixed places, a dot where the use does not apply: a process that has its working
    // directory and an open file on the mount is logged as ".cf".
    line += (user.access & QNTlinuxFuser::kExecutable) != 0 ? 'e' : '.';
    line += (user.access & QNTlinuxFuser::kWorkingDir) != 0 ? 'c' : '.';
    line += (user.access & QNTlinuxFuser::kOpenFile) != 0 ? 'f' : '.';
    host.log()->logLine(kLevelError, line + "  " + safeLogText(user.executable.text()));
  }
}

// The outcome once the programmer has ended; the job goes with it.
QNThttpRhtml* programmingResult(PageHost& host, int32_t percent) {
  // The conditions below are also the remaining steps: a finished image is first mounted and
  // examined, and only if that works is its version information written. A failure in either
  // leaves the later steps undone and supplies the text.
  std::string text;
  // Tested ahead of the general error codes because it has its own advice for the user and also
  // logs who holds the mount.
  if (percent == QNNmountError::kStillMounted) {
    text =
        "<big>Update Error</big><BR><BR>\r\nCould not unmount flash memory!<BR>Please download log "
        "file from the \r\n<a href=\"systemlogs\">System Logs</a> page and send it to Varkon "
        "support.<BR>You can also <a href=\"update\">reboot</a> the unit and try the update "
        "again.<BR>\r\n";
    logUnmountLocks(host);
  } else if (percent < 0) {
    text = "Update error " + std::to_string(percent);
    host.log()->logLine(kLevelError, "Programming failed with code " + std::to_string(percent));
  } else if (const int mounted = host.flashLayout()->reexamine(-1); mounted != 0) {
    text = "The programmed partition could not be mounted, error " + std::to_string(mounted);
    host.log()->logLine(kLevelError,
                        "Mounting after programming failed with code " + std::to_string(mounted));
  } else if (const int written =
                 host.flashLayout()->writeAltVersion(*host.softwareState().programmer);
             written != 0) {
    text = "Cannot write version info to programmed bank, error " + std::to_string(written);
    host.log()->logLine(kLevelError, "Writing version.txt after programming failed with code " +
                                         std::to_string(written));
  } else {
    (void)host.escaper().convert(host.flashLayout()->alternateVersion().toText("(none)").text());
    // The version shown is read back from the bank's information, not taken from the upload.
    text = std::string("Update was successful. Installed version is ") + host.escaper().result();
    host.log()->logLine(kLevelInfo, "Programming successful!");
  }
  text += "<BR><BR><a href=\"/update\">Click here</a> to return to the Software Maintenance page.";
  // The archive has to go before reset(), which destroys the only object that still knows it. With
  // the programmer gone the result is shown once; the next request gets the ordinary page.
  host.softwareState().programmer->deleteArchive();
  host.softwareState().programmer.reset();
  if (host.htmlClient() != nullptr) host.htmlClient()->sendVersionNumbers();
  return host.messagePage(percent == kDone ? "Info" : "Error", text.c_str(), 0);
}

}  // namespace

// While a job is held this page only reports on it: 40 percent gives the progress page, 100 or -5
// the result, which also ends the job. Otherwise it draws the forms for upload or commit, reboot,
// backup and restore.
QNThttpRhtml* softwarePage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  if (host.softwareState().programmer != nullptr) {
    // Read once, so that the test and the result page work with the same value while the thread
    // may change it.
    const int32_t percent = host.softwareState().programmer->percent();
    if (percent >= 0 && percent < kDone) return programmingPage(host);
    return programmingResult(host, percent);
  }
  // Chooses between the two forms: upload when the unit runs from its boot bank, commit when it
  // runs from the other one. Without a flash layout the upload form is shown.
  const bool bankSame = host.flashLayout() == nullptr ||
                        host.flashLayout()->executingBank() == host.flashLayout()->bootBank();
  const auto bankText = [&host](int bank) {
    const QNTastr text = host.flashLayout() != nullptr
                             ? host.flashLayout()->bankVersion(bank).toText("(none)")
                             : "(none)";
    (void)host.escaper().convert(text.text());
    return std::string(host.escaper().result());
  };
  QNThttpRhtml* response = host.newHtmlResponse();
  QNThttpRhtml& gen = *response;
  host.startFramedPage(gen, page, 0, nullptr, false);
  openWith(gen, "center", "");
  openWith(gen, "table", kTableAttributes);
  openWith(gen, "tbody", "");
  headerRowStart(gen, 1);
  gen << "Software Update";
  gen.close(1);
  headerCell(gen, 1);
  gen << "Select";
  gen.close(2);

  openWith(gen, "tr", "");
  openWith(gen, "td", "class='topalign'");
  // A file has to travel in a post body; the commit has just a checkbox, which fits into the query
  // of a get.
  formStart(gen, page.url.data(), bankSame ? "post" : "get", 1, "class='wrapper'");
  openWith(gen, "div", "class='fullwide' style='height: 6em;'");
  span(gen, kBankStyle, "<b>Primary bank:</b>");
  span(gen, kBankStyle, bankText(0).c_str());
  span(gen, bankSame ? kRunningStyle : kBankStyle,
       bankSame ? "Currently executing" : "Not executing");
  gen << "<br>\n";
  span(gen, kBankStyle, "<b>Secondary bank:</b>");
  span(gen, kBankStyle, bankText(1).c_str());
  span(gen, bankSame ? kBankStyle : kRunningStyle,
       bankSame ? "Not executing" : "Currently executing");
  gen << "<br>\n<br>\n";
  if (bankSame) {
    gen.fileInput("sUPLOADFILE", 40);
  } else {
    // Not ticked beforehand, so pressing the button alone does not ask for the commit.
    gen.checkbox("sCOMMIT0", nullptr, false);
    gen << "Commit this software to Primary bank";
  }
  gen.close(1);
  openWith(gen, "div", "class='center fullwide'");
  gen.submit(bankSame ? "Upload" : "Commit");
  // Two levels: the button's division and the inner element that formStart leaves open inside the
  // form.
  gen.close(2);
  gen.close(1);  // the form
  gen << "<BR>";
  gen.close(1);

  openWith(gen, "td", "class='topalign'");
  formStart(gen, "/reboot", "get", 2, "class='wrapper'");
  // The same height as the left form's division, which puts both buttons on one level.
  openWith(gen, "div", "class='center' style='height: 6em;'");
  for (int bank = 0; bank < 2; ++bank) {
    openWith(gen, "div", "class='vcenter nopad'");
    // Preselects the bank marked above as currently executing: 0 if the unit runs from its boot
    // bank, else 1.
    gen.radio("sREBOOT", bank, bankSame ? 0 : 1, "style='margin: 1px 0px;'");
    gen.close(1);
  }
  gen.close(1);
  openWith(gen, "div", "class='center'");
  gen.submit("Reboot");
  gen.close(2);
  gen.close(4);  // form, cell, row, table body
  gen.close(1);  // the table
  gen << "<br>\n"
      << "\n\n";

  openWith(gen, "table", kTableAttributes);
  openWith(gen, "tbody", "");
  sectionHeader(gen, "Configuration Management", 2);
  openWith(gen, "tr", "");
  openWith(gen, "td", "");
  // A complete form of its own, closed before the restore form begins, because HTML forms cannot
  // be nested.
  gen << "<form action='/getSettings' method='get' class='nopad'><input type='submit' "
         "value='Backup Settings'></form>";
  formStart(gen, "/putSettings", "post", 3, "class='nopad'");
  gen << "Which settings should be restored?"
      << "<br>\n";
  // Only the phone book is ticked beforehand; system and network settings need a deliberate tick.
  gen.checkbox("buddylist", nullptr, true);
  gen << "Phone Book<BR>\r\n";
  gen.checkbox("system", nullptr, false);
  gen << "System Configuration<BR>\r\n";
  gen.checkbox("network", nullptr, false);
  gen << "Network Settings<BR>\r\n";
  gen.submit("Restore Settings");
  // Closes just the inner element of formStart; the form stays open, so the file field below is
  // still sent with it.
  gen.close(1);
  gen.fileInput("zipfn", 25);
  gen.close(5);  // form, cell, row, table body, table

  gen << "<BR>";
  openWith(gen, "table", kTableAttributes);
  openWith(gen, "tbody", "");
  sectionHeader(gen, "Serial Number", 2);
  openWith(gen, "tr", "");
  openWith(gen, "td", "colspan=\"2\"");
  (void)host.escaper().convert(host.vars()->textById(QNNsysvar::SERIALNUM).text());
  gen << "<center><big><big>" << host.escaper().result() << "</big></big></center>";
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}
