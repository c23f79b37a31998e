// The GPIO page: the function of each of the eight parallel-port outputs and inputs, a
// bullet before those whose bit is set now, the threshold of the "Bad Quality" output
// and the Tessline GPIO sources.
#include <string>

#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/sysvar/QNTsvarfBlock.h"
#include "QNFTlib/text/QNTansiToXml.h"
#include "app/common/SysvarTable.h"
#include "app/common/WebSysvarTable.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/FormBuilder.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "html/server/SetupValues.h"

namespace {

using namespace QNNsysvar;

// Rows of the bit table. The page counts bits from 1 to 8, while byteSelectCell is given the index
// 0 to 7.
constexpr int kBits = 8;
// The closing null marks the end of the list, as byteSelectCell is called without a count; a new
// choice goes before it.
constexpr const char* kOutputChoices[] = {
    "Off",          "On",           "End-to-End",     "Connected",
    "Receive Lock", "Follow Input", "Disrupted Call", "Lost Packet",
    "Bad Quality",  nullptr};
constexpr const char* kInputChoices[] = {"No function", "End-to-End", "Disconnect", "Panic Dial",
                                         "Send 0",      "Send 1",     nullptr};

// The id must belong to a block variable: for another kind the cast gives null, and the result is
// dereferenced at once.
const QNTsvarfBlock& blockVar(int32_t id) {
  return *dynamic_cast<const QNTsvarfBlock*>(webSysvar(id));
}

// Writes one table row that holds a table of its own. The two words carry the present port state,
// which byteSelectCell receives whole together with the index of the bit to look at.
void bitTable(QNThtmlGen& gen, uint32_t outputBits, uint32_t inputBits) {
  openElement(gen, "tr", "");
  openElement(gen, "td", "colspan='2' style='text-align: left'");
  openElement(gen, "table",
              "class='wrapper' style='text-align: left; width: 100%;' cellpadding='2' "
              "cellspacing='1'");
  openElement(gen, "tbody", "");
  gen << "<tr><td>&nbsp;</td><td style='text-align: right;'>Outputs</td>"
         "<td style='text-align: right;'>Inputs</td></tr>\r\n";
  // Row "Bit 1" uses index 0 and row "Bit 8" index 7, for the stored function as well as for the
  // port state.
  for (int b = 1; b <= kBits; ++b) {
    openElement(gen, "tr", "");
    gen << "<td>Bit " << b << ":</td>";
    byteSelectCell(gen, kOutputChoices, blockVar(sPPOUTPUT), b - 1, outputBits);
    byteSelectCell(gen, kInputChoices, blockVar(sPPINPUT), b - 1, inputBits);
    gen.close(1);
    gen << "\r\n";
  }
  gen.close(4);  // the body, the inner table, the cell and the row
  gen << "\r\n";
}

// The name attribute is typed by hand here and has to stay equal to the variable's name, because
// the form processing finds the variable by its field name. The percent sign stands outside the
// input and is not submitted.
void thresholdRow(QNThtmlGen& gen) {
  gen << "<tr><td style=\"width:50%; text-align:left;\">'Bad Quality' output threshold:</td>"
         "<td style=\"text-align:right;\"><input name=\"BADTHRESH\" value=\""
      << webNumber(BADTHRESH) << "\" type=\"text\" size=3 style=\"text-align:right;\">%";
}

}  // namespace

QNThttpRhtml* gpioPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  QNThtmlGen& gen = *response;
  // Without a hub client both words are 0, so no bit counts as set, but the page is still drawn
  // with its settings.
  const uint32_t outputs = host.htmlClient() != nullptr ? host.htmlClient()->ppOutputs : 0;
  const uint32_t inputs = host.htmlClient() != nullptr ? host.htmlClient()->ppInputs : 0;
  host.startFramedPage(gen, page, 0, nullptr, false);
  gen << "<BR>";
  // The url is a string_view, so a std::string supplies the terminated text; that temporary lives
  // until the call returns. The form submits to the page's own address.
  formTableStart(gen, std::string(page.url).c_str(), "get", 1);
  sectionHeader(gen, "Parallel Port Configuration", 2);
  bitTable(gen, outputs, inputs);
  thresholdRow(gen);
  sectionHeader(gen, "Tessline GPIO", 2);
  textRow(gen, "Bit 1..4 Tessline GPO:", webVar(GPIOSRC1), host.escaper());
  textRow(gen, "Bit 5..8 Tessline GPO:", webVar(GPIOSRC2), host.escaper());
  gen << "<tr><td colspan=\"2\" style=\"text-align: left\">";
  gen.bold();
  gen << "Note:&nbsp;";
  // Ends the bold text alone; the row and cell around it were written as plain text and are closed
  // that way below.
  gen.close(1);
  gen << "The source must be in the form ip/port, eg '192.168.0.17/2'. "
      << "<BR>\r\n"
      << "Leave fields blank to use physical parallel port inputs.</td></tr>\r\n";
  applyRow(gen, 2);
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}
