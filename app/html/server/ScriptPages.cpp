// The pages whose content scripts or an applet draw: the server writes the frame, the
// style sheets and scripts, the empty containers with their ids and the texts shown
// when scripts do not run.
#include "QNFTlib/alias/QNTuniqueFiles.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"

namespace {

constexpr int kRebootRefreshSeconds = 90;
constexpr uint32_t kRed = 0xFF0000;
constexpr const char* kBestViewed =
    "This page is best viewed with the latest version of Chrome or Firefox.";

// A division with its id, holding the red text shown while its application has not
// replaced it.
void applicationSection(QNThtmlGen& gen, const char* id, const char* fallback) {
  gen << "<br>";
  gen.open("div");
  gen << "id='" << id << "'";
  gen.close(1);
  gen.color(kRed);
  gen.bold();
  gen << fallback << "<br>" << kBestViewed;
  gen.close(3);
}

}  // namespace

QNThttpRhtml* connectPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  host.startFramedPage(*response, page, 0, nullptr, false);
  for (const char* sheet : {"common.css", "autodial.css", "congraph.css", "jquery-ui.css",
                            "jquery.jqGrid.css", "jquery.checkbox.css"})
    response->styleSheet("/css", sheet);
  for (const char* script :
       {"jquery.min.js", "jquery-ui.min.js", "jquery.flot.min.js", "jquery.flot.time.min.js",
        "jquery.jqGrid.min.js", "jquery.jqGrid-en.js", "jquery.checkbox.js", "common.js",
        "autodial.js", "congraph.js", "meters.js"})
    response->script("/js", script);
  applicationSection(*response, "jquerySectCongraph",
                     "Your browser does not support the connection stats graph. Please upgrade!");
  applicationSection(*response, "jquerySectAutodial",
                     "Your browser does not support the autodial app. Please upgrade!");
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}

QNThttpRhtml* metersPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  host.startFramedPage(*response, page, 0, nullptr, false);
  response->open("div");
  *response << "id='meters_area'";
  response->close(2);
  response->script("/js", "meters.js");
  response->open("script");
  *response << "type='text/javascript'";
  response->close(1);
  *response << "meters_init('meters_area');";
  response->close(1);
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}

QNThttpRhtml* rebootPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  host.startFramedPage(*response, page, kRebootRefreshSeconds, "/status", false);
  *response << "<BR>Rebooting now!<BR>The browser will reconnect in " << kRebootRefreshSeconds
            << " seconds...";
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}

// The applet's archive is named by an alias that resolves for a short while without
// credentials (the applet cannot send them); the path keeps its leading "/", so the
// attribute and the request the browser makes from it name the same alias.
QNThttpRhtml* classicConnectPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  host.startFramedPage(*response, page, 0, nullptr, false);
  const QNTastr alias = host.uniqueFiles().makeUnique(PageHost::kAppletPath);
  *response << "<applet code=\"DoVuvezAutoMenu.class\" archive=\"" << alias.text()
            << "\" height=\"516\" width=\"629\"></applet><br>";
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}
