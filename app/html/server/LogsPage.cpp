// The logs page: a screenshot of the front panel taken from its frame buffer, the link to
// the log archive, and the recent notices and user information lines.
#include <cstdio>
#include <list>
#include <string>

#include "QNFTlib/files/QNTtmpPath.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/picture/QNTpicCbase.h"
#include "QNFTlib/picture/QNTpicture.h"
#include "QNFTlib/shm/QNTpanelFrame.h"
#include "QNFTlib/shm/QNTsharedMem.h"
#include "html/client/MyHtmlClient.h"
#include "html/server/FormBuilder.h"
#include "html/server/GreyToRGB.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"
#include "html/server/Pages.h"
#include "platform/board/Board.h"

namespace {

constexpr int kPanelWidth = kShmPanelFrameWidth;
constexpr int kPanelHeight = kShmPanelFrameHeight;
constexpr int kPngLevel = 3;

// The screenshot is written under a name of its own and renamed over the old one, so a
// browser that is loading the old picture never gets half of the new one.
bool writeScreenshot(const uint32_t* frame, const char* target) {
  const QNTpicCbase view(frame, kPanelWidth, kPanelHeight, kPanelWidth);
  QNTpicture copy;
  copy.assign(&view);  // the panel may go on drawing
  GreyToRGB grey;
  if (copy.isEmpty() || copy.process(grey) != 0) return false;
  QNTastr building;
  std::FILE* created = createTempFile(QNTtmpPath("/tmp/"), &building);
  if (created == nullptr) return false;
  (void)std::fclose(created);
  const std::string real = platform::unitPath(building.text());
  if (copy.savePNG(building.text(), kPngLevel) != 0 ||
      std::rename(real.c_str(), platform::unitPath(target).c_str()) != 0) {
    (void)std::remove(real.c_str());
    return false;
  }
  return true;
}

void screenshotCell(QNThtmlGen& gen, const char* target) {
  QNTsharedMem frameBuffer;
  // A segment made by this request means no front panel draws: it goes again at the end.
  if (frameBuffer.open(kShmPanelFrameKey, kShmPanelFrameBytes) != 0 || frameBuffer.created()) {
    gen << "Sorry, cannot get access to display memory!\r\n";
    return;
  }
  if (writeScreenshot(static_cast<const uint32_t*>(frameBuffer.address), target)) {
    gen.image(target, kPanelWidth, kPanelHeight);
  } else {
    gen << "Sorry, cannot compress the frontpanel picture!\r\n";
  }
}

template <class Lines, class TextOf>
void linesTable(QNThtmlGen& gen, const char* header, const Lines& lines, TextOf textOf) {
  gen << "<BR>";
  openElement(gen, "table", "class='vartable' cellpadding='1'");
  openElement(gen, "tbody", "");
  sectionHeader(gen, header, 1);
  openElement(gen, "tr", "");
  openElement(gen, "td", "");
  gen << "<span style='font-family: monospace;'><big>";
  for (const auto& line : lines) gen << textOf(line) << "<BR>\r\n";
  gen << "</big></span>";
  gen.close(4);
}

}  // namespace

QNThttpRhtml* logsPage(PageHost& host, const HtmlPage& page, GetFormResult&) {
  QNThttpRhtml* response = host.newHtmlResponse();
  QNThtmlGen& gen = *response;
  host.startFramedPage(gen, page, 0, nullptr, false);
  gen << "<BR>";
  openElement(gen, "center", "");
  openElement(gen, "table", "border='10' cellpadding='0' cellspacing='1'");
  openElement(gen, "tbody", "");
  openElement(gen, "tr", "");
  openElement(gen, "td", "");
  gen << "\r\n";
  screenshotCell(gen, PageHost::kScreenshotPath);
  gen.close(4);
  gen << "<BR>\r\n";

  openElement(gen, "table", "class='vartable' cellpadding='1'");
  openElement(gen, "tbody", "");
  sectionHeader(gen, "Download Log", 3);
  openElement(gen, "tr", "");
  openElement(gen, "td", "colspan='3' style='text-align: center;'");
  gen << "<a href=\"/logzip\">Click here</a> to download a ZIP archive with logging "
         "information.<BR><font color=\"#FF0000\"><BR>Note that it may take up to 30 seconds "
         "before the <BR>log archive has been created and the download starts.</font>";
  gen.close(4);

  // Copies, so the lists cannot change while they are written.
  const std::list<QNTastr> notices =
      host.htmlClient() != nullptr ? host.htmlClient()->notices : std::list<QNTastr>();
  const std::list<MyHtmlClient::Uinfo> userInfos = host.htmlClient() != nullptr
                                                       ? host.htmlClient()->userInfos
                                                       : std::list<MyHtmlClient::Uinfo>();
  linesTable(gen, "Recent Popup Messages (UTC time)", notices,
             [](const QNTastr& line) { return line.text(); });
  linesTable(gen, "User Info Messages", userInfos,
             [](const MyHtmlClient::Uinfo& line) { return line.text.text(); });
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}
