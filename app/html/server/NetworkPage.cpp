// The network page: the streaming interface, the LAN and WAN interfaces with their IPv6
// addresses, WiFi with the table of the last scan (also served alone for the "Rescan"
// link), the UMTS/EVDO modem and the ping box, with the whole-form check that warns of
// inconsistent address settings.
#include <string>
#include <string_view>
#include <vector>

#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/net/QNTlxIfcAddrs.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "app/common/SysvarTable.h"
#include "app/common/WifiScanResult.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/FormBuilder.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/server/SetupValues.h"

namespace {

using namespace QNNsysvar;

constexpr const char* kForm = "f1";
constexpr const char* kDisabledEnabled[] = {"Disabled", "Enabled", nullptr};
constexpr const char* kInterfaces[] = {"LAN", "WAN", "Wifi/WLAN", "EVDO/UMTS", nullptr};
constexpr const char* kWifiProtocols[] = {
    "None", "WEP String", "WEP Hexnum", "WPA/WPA2-PSK String", "WPA/WPA2-PSK Hexnum", nullptr};
constexpr const char* kUmtsCountries =
    ":Germany:South Africa:USA:Provider 'Orange':Use 'Dial Number'";
constexpr const char* kUmtsProtocols[] = {"CDMA", "GPRS", nullptr};
constexpr const char* kCenteredCell = "style='text-align: center' colspan=2";

int current(int32_t id) { return static_cast<int>(webNumber(id)); }

// The names of one interface's address, mask, gateway and DNS variables in the check's
// argument form.
std::string checkArguments(const int32_t (&ids)[4]) {
  // Builds only the inside of the argument list; the caller supplies the first f(' and the last
  // '). Two names A and B give A'),  f('B, which becomes f('A'),  f('B') in the script.
  std::string text;
  for (int32_t id : ids) {
    if (!text.empty()) text += "'),  f('";
    text += webVar(id).name();
  }
  return text;
}

void ipv6Row(QNThtmlGen& gen, const char* address) {
  openElement(gen, "tr", "");
  openElement(gen, "td", "");
  gen << "IPv6 Address:";
  gen.close(1);
  openElement(gen, "td", "style=\"text-align: right;\"");
  // Written without the escaper, so pass only address text here, nothing a user or another device
  // can choose.
  gen << address;
  gen.close(2);
  gen << "\r\n";
}

void interfaceRows(QNThtmlGen& gen, QNTansiToXml& escaper, const int32_t (&ids)[5],
                   const char* ipv6) {
  // Both tables run parallel to the first four ids: address, mask, gateway, DNS server. The fifth
  // id is the DHCP switch. Ids in another order would get the wrong label and the wrong check.
  static constexpr const char* kChecks[] = {"validateIP", "validateNetmask", "validateIP",
                                            "validateIP"};
  static constexpr const char* kLabels[] = {
      "IP Address:", "Subnet Mask:", "Gateway:", "DNS Server:"};
  for (int i = 0; i < 4; ++i)
    validatedTextRow(gen, kLabels[i], kChecks[i], kForm, webVar(ids[i]), escaper);
  selectRow(gen, "DHCP:", kDisabledEnabled, webVar(ids[4]), current(ids[4]));
  ipv6Row(gen, ipv6);
}

// Leaves the row and its cell open; the caller ends them with close(2).
void centeredRowStart(QNThtmlGen& gen) {
  openElement(gen, "tr", "");
  openElement(gen, "td", kCenteredCell);
}

void pingTable(QNThtmlGen& gen) {
  openElement(gen, "table", "class='vartable' cellpadding='1'");
  sectionHeader(gen, "Ping", 2);
  fieldRowStart(gen, "IP Address:");
  gen.textInput("sPING", "", false, "id=varPING");
  fieldRowEnd(gen);
  centeredRowStart(gen);
  gen << "<span class='wrapper' id='updatePing'></span>";
  gen.close(2);
  gen << "\r\n";
  headerRowStart(gen, 2);
  gen << "<input type=\"button\" value=\"Ping\" onclick=\"R7ajax_init('updatePing', "
         "'updatePing', '/ping?sPING=' + document.getElementById('varPING').value, 1);\">";
  // Closes one element more than this function opened: the form is still open from networkPage.
  // The table must therefore come last on the page, after the settings table has been closed.
  gen.close(4);  // the header cell, its row, the table and the form
  gen << "\r\n";
}

// The networks of the last WiFi scan as the network page's table.
void wifiScanTable(PageHost& host, QNThtmlGen& gen);

}  // namespace

// The whole-form check of the network page, registered for form f1.
std::string networkFormCheck() {
  // The order is that of the arguments of validateAllIPSettings, for both interfaces: address,
  // mask, gateway, DNS server.
  static constexpr int32_t kLan[] = {ETH0IP, ETH0MASK, ETH0GATEW, ETH0DNS};
  static constexpr int32_t kWan[] = {ETH1IP, ETH1MASK, ETH1GATEW, ETH1DNS};
  // In the script, f reads the first element with the given name, so each of the eight variables
  // needs a field on the page. LAN is checked before WAN and the first problem returns at once, so
  // a WAN problem shows only when LAN has none. The result is null without a complaint, otherwise
  // a pair with the question for the user. The last statement registers the function as soon as
  // the browser runs the script.
  return "function validateNetworkF1() {\n var msg;\n function f(name) { return "
         "document.getElementsByName(name)[0].value; }\n msg = validateAllIPSettings(  f('" +
         checkArguments(kLan) +
         "') );\n if (msg) return [1, 'Problem in LAN settings: ' + msg + '! Continue "
         "anyway?'];\n msg = validateAllIPSettings(  f('" +
         checkArguments(kWan) +
         "') );\n if (msg) return [1, 'Problem in WAN settings: ' + msg + '! Continue "
         "anyway?'];\n return null;\n};\nsetFormValidator('f1', validateNetworkF1);\n";
}

QNThttpRhtml* networkPage(PageHost& host, const HtmlPage& page, GetFormResult& form) {
  QNThttpRhtml* response = host.newHtmlResponse();
  QNThtmlGen& gen = *response;
  const char* update = form.request.argValue("sUPDATE");
  // The null test must come first, as a std::string cannot be built from null. For "wifi" the
  // answer is the bare table without page frame, because it replaces the content of a span in a
  // page already loaded. Any other value gets the full page.
  if (update != nullptr && std::string(update) == "wifi") {
    wifiScanTable(host, gen);
    response->finish(QNThttpResponse::kStatusOk);
    return response;
  }
  host.startFramedPage(gen, page, 0, nullptr, false);
  gen << "<BR>";
  formTableStart(gen, std::string(page.url).c_str(), "get", 1);
  // Queried for each page and shown as plain text, without an input field. The strings are kept in
  // locals because the rows below use their c_str().
  const std::string lanIpv6 = QNTlxIfcAddrs::ip6AddrOf("eth0").toText();
  const std::string wanIpv6 = QNTlxIfcAddrs::ip6AddrOf("usb0").toText();
  // Loaded ahead of the fields and the inline script, which use functions that this page does not
  // define itself.
  gen.script("/js", "validate.js");
  gen.script("/js", "ajax.js");

  sectionHeader(gen, "Streaming Interface Selection", 2);
  selectRow(gen, "Network Interface:", kInterfaces, webVar(STREAMIFC), current(STREAMIFC));
  selectRow(gen, "Router mode between streaming<BR>interface and LAN:", kDisabledEnabled,
            webVar(ROUTING), current(ROUTING));
  textRow(gen, "Multicast Streaming TTL (def=1):", webVar(MCASTTTL), host.escaper());
  validatedTextRow(gen, "HTTP Port (default=80):<BR>Browser reconnect required when changed!",
                   "validatePort", kForm, webVar(HTTPPORT), host.escaper());
  sectionHeader(gen, "LAN/Tessline Interface", 2);
  interfaceRows(gen, host.escaper(), {ETH0IP, ETH0MASK, ETH0GATEW, ETH0DNS, ETH0DHCP},
                lanIpv6.c_str());
  sectionHeader(gen, "WAN Interface", 2);
  interfaceRows(gen, host.escaper(), {ETH1IP, ETH1MASK, ETH1GATEW, ETH1DNS, ETH1DHCP},
                wanIpv6.c_str());
  sectionHeader(gen, "Wi-Fi/WLAN Configuration", 2);
  selectRow(gen, "Encryption Method:", kWifiProtocols, webVar(WIFIPROTO), current(WIFIPROTO));
  textRow(gen, "ESSID Network Name:", webVar(WIFIESSID), host.escaper());
  passwordRow(gen, "Encryption Key/HEX number:", webVar(WIFIKEY), host.escaper());
  sectionHeader(gen, "Wireless Hotspots", 3);
  centeredRowStart(gen);
  // The id is the one the Rescan link names. The first table comes from the same function as the
  // rescanned one, so both look alike.
  gen << "<span class='wrapper' id='updateWifi'>";
  wifiScanTable(host, gen);
  gen << "</span>";
  gen.close(2);
  gen << "\r\n";
  centeredRowStart(gen);
  // Returning false keeps the browser from following the "#" and jumping to the top of the page.
  gen << "<a href=\"#\" onclick=\"R7ajax_init('updateWifi', 'updateWifi', "
         "'/network?sUPDATE=wifi', 1, 250); return false;\">Rescan</a>";
  gen.close(2);
  gen << "\r\n";
  sectionHeader(gen, "UMTS/EVDO Configuration", 2);
  selectListRow(gen, "Country:", kUmtsCountries, webVar(UMTSCTRY), current(UMTSCTRY));
  textRow(gen, "Dial Number (none = use default):", webVar(UMTSDIALN), host.escaper());
  passwordRow(gen, "PIN Number (if required):", webVar(UMTSPIN), host.escaper());
  selectRow(gen, "Protocol:", kUmtsProtocols, webVar(UMTSPROTO), current(UMTSPROTO));
  textRow(gen, "Account name (if required):", webVar(UMTSACCNAM), host.escaper());
  passwordRow(gen, "Account password (if required):", webVar(UMTSACCPWD), host.escaper());
  textRow(gen, "Provider URL (if required):", webVar(UMTSACCURL), host.escaper());

  // Placed after the fields but still inside the form, so the form exists when the script
  // registers its check.
  gen << "<script type='text/javascript'>" << networkFormCheck().c_str() << "</script>";
  applyRow(gen, 2);
  // The form itself stays open here; pingTable closes it.
  gen.close(3);  // the row, the table body and the table
  gen << "<BR>";
  pingTable(gen);
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}

namespace {

// Takes the entries from first up to, but not including, end, and adds one line for each:
// encryptions 2 and 3 give "WPA<br>WPA2<br>", and equal ones are repeated. kEncryptionAny adds
// nothing, so a run of only such entries gives an empty text and wifiScanTable leaves it out. An
// unknown value adds an empty line, which is enough to keep the row.
std::string encryptionModes(const std::vector<WifiScanResult>& list, size_t first, size_t end) {
  std::string modes;
  for (size_t i = first; i < end; ++i) {
    switch (list[i].encryption) {
      case 0: modes += "No encryption<br>"; break;
      case 1: modes += "WEP<br>"; break;
      case 2: modes += "WPA<br>"; break;
      case 3: modes += "WPA2<br>"; break;
      case WifiScanResult::kEncryptionAny: break;
      default: modes += "<br>"; break;
    }
  }
  return modes;
}

// Compares by length and not up to a zero byte, since an SSID may hold any bytes. Two empty names
// count as the same network.
bool sameSsid(const WifiScanResult& a, const WifiScanResult& b) {
  return std::string_view(a.ssid.text(), a.ssid.length()) ==
         std::string_view(b.ssid.text(), b.ssid.length());
}

// Writes the text as markup: the headings and the encryption modes rely on their tags. Text from
// outside must be escaped before it comes here.
void plainCell(QNThtmlGen& gen, const char* text) {
  openElement(gen, "td", "");
  gen << text;
  gen.close(1);
}

// The SSIDs come from any access point in reach, so they are written escaped; runs of one
// network are still found by their raw bytes.
void wifiScanTable(PageHost& host, QNThtmlGen& gen) {
  // A copy for this one table. A host without a client gives an empty list and so the same message
  // as a scan that found nothing.
  const std::vector<WifiScanResult> list =
      host.htmlClient() != nullptr ? host.htmlClient()->wifiList : std::vector<WifiScanResult>();
  openElement(gen, "table", "class='wrapper'");
  if (list.empty()) {
    openElement(gen, "tr", "");
    openElement(gen, "td", "style='text-align: center; font-weight: bold;' colspan='3'");
    gen << "No Wi-Fi networks found!";
    gen.close(3);
    return;
  }
  openElement(gen, "tr", "");
  plainCell(gen, "<b>SSID</b>");
  plainCell(gen, "<b>Encrpytion Modes</b>");
  plainCell(gen, "<b>Signal Level</b>");
  gen.close(1);
  gen << "\r\n";
  // Each pass takes one run of neighbours with the same SSID and makes at most one row of it. Only
  // neighbours are joined: the order A, A, B, A gives three rows, A, B and A.
  for (size_t first = 0; first < list.size();) {
    size_t end = first + 1;
    while (end < list.size() && sameSsid(list[end], list[first])) ++end;
    const std::string modes = encryptionModes(list, first, end);
    if (!modes.empty()) {
      // Name and level come from the last entry of the run, whatever the others have: levels 40
      // and then 70 show 70, while 70 and then 40 show 40.
      const WifiScanResult& last = list[end - 1];
      openElement(gen, "tr", "");
      (void)host.escaper().convert(last.ssid.text());
      plainCell(gen, host.escaper().result());
      plainCell(gen, modes.c_str());
      plainCell(gen, std::to_string(last.level).c_str());
      gen.close(1);
      gen << "\r\n";
    }
    // end is at least first + 1, so the loop advances even when a run is left out.
    first = end;
  }
  // Only the table is still open here; the branch for an empty list closes its own cell, row and
  // table.
  gen.close(1);
}

}  // namespace
