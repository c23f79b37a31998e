// The hidden MAC page: the WAN interface's MAC address, the field for a new one (the last
// address written, or an example with the vendor's prefix) and the serial number.
#include <cstdio>
#include <string>

#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/net/QNTmacAddr.h"
#include "QNFTlib/sysvar/QNTsvarBase.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "app/common/SysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/FormBuilder.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/server/SetupValues.h"

// The vendor's three-byte address prefix shown in the example: a setting of the build.
#ifndef QN_MAC_VENDOR_PREFIX
#define QN_MAC_VENDOR_PREFIX 0x020000
#endif

namespace {

constexpr int kWan = 1;
constexpr uint32_t kVendorPrefix = QN_MAC_VENDOR_PREFIX;

std::string macText(uint64_t value) {
  QNTmacAddr address;
  address.setU64(value);
  char text[QNTmacAddr::kTextSize];
  return address.toText(text);
}

// "PP.PP.PP.xx.xx.xx" of the vendor's prefix.
std::string exampleText() {
  char text[24];
  std::snprintf(text, sizeof text, "%02X.%02X.%02X.xx.xx.xx", (kVendorPrefix >> 16) & 0xFFu,
                (kVendorPrefix >> 8) & 0xFFu, kVendorPrefix & 0xFFu);
  return text;
}

}  // namespace

QNThttpRhtml* macPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  QNThtmlGen& gen = *response;
  const uint64_t current =
      host.htmlClient() != nullptr ? host.htmlClient()->ifcStatus[kWan].mac : 0;
  host.startFramedPage(gen, page, 0, nullptr, false);
  gen << "<BR>";
  formTableStart(gen, "/configuremac", "get", 1);
  sectionHeader(gen, "MAC Address Configuration", 2);
  gen << "<tr><td style='text-align: left; font-weight: bold;'>Current MAC:</td>"
      << "<td style='text-align: left; font-weight: bold;'>" << macText(current).c_str()
      << "</td></tr>\r\n";
  openElement(gen, "tr", "");
  gen << "<td>New MAC:</td>";
  openElement(gen, "td", "style='text-align: right;'");
  const std::string next = host.macWritten() != 0 ? macText(host.macWritten()) : exampleText();
  gen.textInput("sMACADDR", next.c_str(), false, nullptr);
  fieldRowEnd(gen);
  sectionHeader(gen, "Serial number entry", 2);
  textRow(gen, "Serial number:", webVar(QNNsysvar::SERIALNUM), host.escaper());
  applyRow(gen, 2);
  gen.close(3);  // the row, the table body and the table
  gen << "<BR>";
  gen.bold();
  gen.big(2);
  gen << "MAC address change will take effect after the next reboot!\r\n";
  gen.close(3);
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}
