// The streaming page: call behaviour, the directory server with its device-name notice,
// SIP, the RTP push port with the reply modes of the three ports after it, and the MPEG
// Layer 2 payload type.
#include <string>

#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "app/common/QNFsanitizeName.h"
#include "app/common/SysvarTable.h"
#include "html/server/FormBuilder.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/server/SetupValues.h"

namespace {

using namespace QNNsysvar;

// Handed to the port rows together with the name of their check, "validatePort".
constexpr const char* kForm = "f1";
// The option lists of plain texts end with nullptr, so a new option goes before it.
constexpr const char* kOffOn[] = {"Off", "On", nullptr};
constexpr const char* kRedial[] = {"Never", "3 times", "10 times", "Forever", nullptr};
constexpr const char* kVisibility[] = {"Visible", "Hidden", nullptr};
constexpr const char* kDisabledEnabled[] = {"Disabled", "Enabled", nullptr};
// Used where the stored number is not a running index: each text carries its own value. The entry
// with the empty text ends the list.
constexpr QNThtmlGen::ValueText kPayloadTypes[] = {{96, "96 - default"}, {14, "14 - MPA"}, {0, ""}};
// Written to the page as HTML, line breaks included. The rules it states are for the user; the
// check in nameNoticeRow goes by QNFsanitizeName, so a change of the permitted characters or
// length concerns both.
constexpr const char* kNameNotice =
    "By default the TAVIX server will automatically assign a device name.<BR>If the entered "
    "name is already taken, an alternative one will be assigned.<BR>The name may only contain "
    "characters a-z and A-Z, numbers 0-9 and symbols<BR>dash (-), underscore (_) and dot (.) "
    "and must not be longer than 31<BR>characters.<BR>The  name will automatically be adjusted "
    "to meet these requirements.<BR>Also note that as soon as this Orvane connects to the TAVIX "
    "server the<BR>server will check for duplicate device names in the group and if "
    "necessary<BR>assign a new device name to this unit.<BR><BR>";
constexpr const char* kInvalidName =
    "This device name is not valid! Please correct it to meet the above<BR>mentioned "
    "requirements!<BR><BR>";

// The setting as the int that the select rows take for the option to preselect.
int current(int32_t id) { return static_cast<int>(webNumber(id)); }

// Adds a row across both columns below the device name. The notice is shown on each page, the red
// warning only when the stored name does not meet the rules.
void nameNoticeRow(QNThtmlGen& gen) {
  openElement(gen, "tr", "");
  openElement(gen, "td", "colspan=2");
  gen.bold();
  gen << "IMPORTANT:&nbsp";
  gen.close(1);
  gen << kNameNotice;
  const QNTastr name = webVar(DEVNAME).getText();
  // A name counts as valid when sanitizing leaves it unchanged, so no separate list of rules is
  // kept here.
  if (!(QNFsanitizeName(name.text()) == name)) {
    gen.bold();
    gen << "<font color=\"#FF0000\"><big>WARNING:&nbsp</big></font>";
    gen.close(1);
    gen << kInvalidName;
  }
  // Ends the cell and the row opened at the top; the bold elements in between have each been
  // closed already, which this count relies on.
  gen.close(2);
  gen << "\r\n";
}

// Builds the label from the fixed start and the actual port number. The string is a local so that
// its text stays valid while the row is written.
void replyRow(QNThtmlGen& gen, const char* start, int64_t port, int32_t id) {
  const std::string label = std::string(start) + std::to_string(port) + ":";
  selectRow(gen, label.c_str(), kDisabledEnabled, webVar(id), current(id));
}

}  // namespace

// Builds the form section by section from the stored settings; the form result is not used. Text
// rows are given the host's escaper because their values are free text, while select rows offer
// the fixed texts above.
QNThttpRhtml* streamingPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  QNThtmlGen& gen = *response;
  host.startFramedPage(gen, page, 0, nullptr, false);
  gen << "<BR>";
  // The form is sent back to the page's own address. The temporary string supplies a terminated
  // text and lives until this call returns.
  formTableStart(gen, std::string(page.url).c_str(), "get", 1);
  sectionHeader(gen, "Behavior", 2);
  selectRow(gen, "Autoanswer:", kOffOn, webVar(AUTOANSWER), current(AUTOANSWER));
  selectRow(gen, "Autoredial broken connections:", kRedial, webVar(AUTOREDIAL),
            current(AUTOREDIAL));
  sectionHeader(gen, "BriselIP Server Configuration", 2);
  textRow(gen, "Device Name:", webVar(DEVNAME), host.escaper());
  nameNoticeRow(gen);
  textRow(gen, "TAVIX Server Hostname:", webVar(TAVIXSERVER), host.escaper());
  textRow(gen, "Group Name:", webVar(TAVIXGROUP), host.escaper());
  passwordRow(gen, "Group Password:", webVar(TAVIXPASSWD), host.escaper());
  selectRow(gen, "Device visibility:", kVisibility, webVar(VISIBILITY), current(VISIBILITY));
  validatedTextRow(gen, "Listen port (0=default):", "validatePort", kForm, webVar(TAVIXLISTEN),
                   host.escaper());
  sectionHeader(gen, "SIP Configuration", 2);
  textRow(gen, "SIP Server/Proxy:", webVar(SIPSERVER), host.escaper());
  textRow(gen, "SIP Server Username:", webVar(SIPUSER), host.escaper());
  passwordRow(gen, "SIP Server Password:", webVar(SIPPASSWD), host.escaper());
  textRow(gen, "SIP Server Domain:", webVar(SIPDOMAIN), host.escaper());
  validatedTextRow(gen, "SIP Port (0=default/5060):", "validatePort", kForm, webVar(SIPPORT),
                   host.escaper());
  sectionHeader(gen, "RTP Push Configuration", 2);
  validatedTextRow(gen, "RTP push stream receive-only port<BR>(0=disabled):", "validatePort", kForm,
                   webVar(PUSHPORT), host.escaper());
  // The reply ports are derived from the push port and have no setting of their own: with 5004 the
  // rows name 5005, 5006 and 5007. A push port of 0 means disabled, so there is nothing to derive
  // and the three rows are left out.
  if (const int64_t port = webNumber(PUSHPORT); port != 0) {
    replyRow(gen, "Reply with G.722<BR>if RTP stream is received on port ", port + 1, RECIRTP1);
    replyRow(gen, "Reply with received stream mode<BR>if RTP stream is received on port ", port + 2,
             RECIRTP2);
    replyRow(gen, "Reply with configured codec mode<BR>if RTP stream is received on port ",
             port + 3, RECIRTP3);
  }
  sectionHeader(gen, "Miscellaneous", 2);
  selectValuesRow(gen, "MPEG Layer 2 Payload Type:", kPayloadTypes, webVar(LAYER2PT),
                  current(LAYER2PT));
  applyRow(gen, 2);
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}
