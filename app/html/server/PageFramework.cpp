/*
 * Draws the common shell of the web pages in two steps: a head with title, style sheet and
 * optional refresh, then a table frame with logo, heading and menu. The frame ends inside the open
 * main cell, so whatever the caller writes next lands there, and finish comes last. Message and
 * error pages run this whole sequence themselves. The device block, which reports the software of
 * both banks, goes in front of the page's head and is added only on request.
 */
#include "html/server/PageFramework.h"

#include <cctype>
#include <cstring>
#include <string>

#include "QNFTlib/http/QNFdeviceManagementBlock.h"
#include "QNFTlib/http/QNThtmlGen.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "QNFTlib/update/QNTvknFlashLayout.h"
#include "app/common/IPClogger.h"
#include "app/common/SysvarTable.h"
#include "app/common/WebSysvarTable.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageHost.h"

// Where the maker publishes the unit's updates: a setting of the build.
#ifndef QN_WEB_UPDATE_SOURCE_URL
#define QN_WEB_UPDATE_SOURCE_URL "https://downloads.example.com/orvane/"
#endif

// The text brings its own style tags because it is passed on as raw head content, to which
// writeHeadOf may append the refresh element. The adjacent literals join into one string, so each
// rule needs its own line end.
const char* const pageStyleSheet =
    "<style type=\"text/css\">\r\n"
    "body { color: #000000; background-color: #FFFFFF; }\r\n"
    ".maintable { text-align: left; height: 100%; width: 100%; border-spacing: 4px; }\r\n"
    ".logocell { text-align: center; vertical-align: middle; width: 158px; height: 37px; "
    "padding: 0px; margin: 0px; }\r\n"
    ".topcell { color: #FFFFFF; text-align: center; font-family: sans-serif; font-size: 125%; "
    "background-color: #294270; height: 37px; padding: 0px; margin: 0px; "
    "border-radius: 20px 3px 3px 20px; }\r\n"
    ".menucell { text-align: right; font-family: sans-serif; background-color: #C0C0C0; "
    "vertical-align: top; width: 158px; padding: 0px; margin: 0px; "
    "border-radius: 3px 20px 20px 3px; box-shadow: 4px 4px 2px #888888; }\r\n"
    ".menulink { font-weight: bold; font-size: 75%; padding-right: 8px; }\r\n"
    ".maincell { vertical-align: top; text-align: center; font-family: sans-serif; }\r\n"
    ".vartable { font-size: 75%; }\r\n"
    ".vartablehdr { color: #FFFFFF; font-weight: bold; background-color: #294270; "
    "text-align: center; border-radius: 3px; padding: 4px; }\r\n"
    ".wrapper { border: none; margin: 0px; padding: 0px; height: 100%; width: 100%; "
    "font-size: 100%; }\r\n"
    "table.meters { margin-left: auto; margin-right: auto; width: 100%; border: none; "
    "border-spacing: 0px; padding: 0px; }\r\n"
    "table.meter { table-layout: fixed; border-spacing: 2px 1px; padding: 0px; }\r\n"
    ".meter_col_width { width: 36px; }\r\n"
    "td.meter_segment { background-color: #000000; border-spacing: 0px; border-radius: 4px; "
    "height: 5px; }\r\n"
    "table.hmeter { table-layout: fixed; border-spacing: 1px 2px; padding: 0px; }\r\n"
    "td.hmeter_segment { background-color: #000000; border-radius: 1px; height: 9px; "
    "width: 3px; }\r\n"
    "a { color: #0000FF; cursor: pointer; text-decoration: none; }\r\n"
    "a:visited { color: #0000FF; }\r\n"
    "a:hover, a:active { color: #FF0000; }\r\n"
    "a.menulink:link, a.menulink:visited { color: #294270; }\r\n"
    "a.menulink:hover, a.menulink:active { color: #FFFFFF; }\r\n"
    ".bold { font-weight: bold; }\r\n"
    ".green { color: rgb(0, 153, 0); }\r\n"
    ".red { color: rgb(255, 0, 0); }\r\n"
    ".orange { color: rgb(255, 96, 32); }\r\n"
    ".nomargin { margin: 0px; }\r\n"
    ".nopad { padding: 0px; }\r\n"
    ".fullheight { height: 100%; }\r\n"
    ".fullwide { width: 100%; }\r\n"
    ".halfwide { width: 50%; }\r\n"
    ".center { text-align: center; }\r\n"
    ".right { text-align: right; }\r\n"
    ".left { text-align: left; }\r\n"
    ".floatright { float: right; }\r\n"
    ".floatleft { float: left; }\r\n"
    ".inline { display: inline; }\r\n"
    ".large { font-size: 150%; font-weight: bold; }\r\n"
    ".font90 { font-size: 90%; }\r\n"
    ".small { font-size: 75%; }\r\n"
    ".nodisplay { display: none; }\r\n"
    ".topalign { vertical-align: top; }\r\n"
    ".vcenter { vertical-align: center; }\r\n"
    ".monospace { font-family: Consolas, Monaco, Lucida Console, Courier New, monospace; }\r\n"
    "</style>";

namespace {

// Gives an empty text when the variable is not found, so the callers can use the result without a
// test.
QNTastr unitName() {
  const QNTsvarBase* name = webSysvar(QNNsysvar::DEVNAME);
  return name != nullptr ? name->getText() : QNTastr();
}

}  // namespace

void writeHeadOf(QNThtmlGen& gen, const char* prefix, const char* title, int refreshSeconds,
                 const char* refreshUrl) {
  // Whatever the generator held is dropped first, so the head must be written before any content.
  gen.clear();
  const QNTastr name = unitName();
  const std::string fullTitle = std::string(name.text()) + " - " + (title != nullptr ? title : "");
  std::string head = pageStyleSheet;
  // With 5 seconds and "/update" the content attribute becomes "5; URL=/update". Without a URL it
  // is just "5", which makes the browser reload the same page. Zero or a negative number adds no
  // element at all.
  if (refreshSeconds >= 1) {
    head += "\r\n<meta http-equiv=\"refresh\" content=\"" + std::to_string(refreshSeconds);
    if (refreshUrl != nullptr && *refreshUrl != '\0') head += std::string("; URL=") + refreshUrl;
    head += "\">\r\n";
  }
  (void)gen.beginPage(prefix, fullTitle.c_str(), head.c_str(), nullptr);
}

void startHtmlPage(const char* title, QNThtmlGen& gen) {
  writeHeadOf(gen, QNThtmlGen::doctype(), title, 0, nullptr);
}

void startRefreshPage(const char* title, QNThtmlGen& gen, int seconds) {
  writeHeadOf(gen, QNThtmlGen::doctype(), title, seconds, nullptr);
}

// Skips leading letters, then takes digits, further groups of a dot and digits, and at most one
// letter behind them. A text that does not have a digit at that place gives an empty result, and
// so does null.
void versionNumberOf(const char* versionText, char* out) {
  out[0] = '\0';
  if (versionText == nullptr) return;
  // Reading at most 255 characters is what bounds the output: the copied part cannot be longer
  // than the part read, so it fits the 256 bytes of out together with its terminator.
  const size_t length = strnlen(versionText, kVersionNumberBytes - 1);
  const std::string text(versionText, length);
  size_t p = 0;
  while (p < length && std::isalpha(static_cast<unsigned char>(text[p])) != 0) ++p;
  const size_t start = p;
  const auto isDigit = [&](size_t i) {
    return i < length && std::isdigit(static_cast<unsigned char>(text[i])) != 0;
  };
  while (isDigit(p)) ++p;
  // A dot is taken only when a digit follows, so "1.2." gives "1.2" and a full stop behind the
  // number is left out.
  while (p < length && text[p] == '.' && isDigit(p + 1)) {
    ++p;
    while (isDigit(p)) ++p;
  }
  // Keeps a single suffix letter as part of the number: "V1.9b3" gives "1.9b", and the rest is
  // ignored.
  if (p > start && p < length && std::isalpha(static_cast<unsigned char>(text[p])) != 0) ++p;
  std::memcpy(out, text.data() + start, p - start);
  out[p - start] = '\0';
}

QNThttpRhtml* PageHost::newHtmlResponse() {
  auto* response = new QNThttpRhtml(kPageBufferBytes);
  // The server's logger is attached here, so pages should get their response from this method
  // rather than create one themselves.
  response->setLog(log());
  return response;
}

void PageHost::writePageHead(QNThtmlGen& gen, const char* title, int refreshSeconds,
                             const char* refreshUrl, bool withDeviceBlock) {
  // The block is appended to the doctype and travels as the page prefix, which places it ahead of
  // the head that writeHeadOf builds.
  QNTastr prefix(QNThtmlGen::doctype());
  if (withDeviceBlock) appendDeviceManagementBlock(prefix);
  writeHeadOf(gen, prefix.text(), title, refreshSeconds, refreshUrl);
}

namespace {

QNTastr runningVersion(const QNTvknFlashLayout* flashLayout) {
  // Null before the layout is handed over, and not yet readable until it is initialised; both
  // cases leave the version line of the menu empty.
  if (flashLayout == nullptr || !flashLayout->initialised()) return QNTastr();
  return flashLayout->executingVersion().toText("");
}

// An element whose start tag gets these attributes and stays open.
void openWith(QNThtmlGen& gen, const char* name, const char* attributes) {
  // The first open level is the start tag itself. Closing one level ends that tag only, so the
  // element stays open and the caller has to close it later.
  gen.open(name);
  gen << attributes;
  gen.close(1);
}

}  // namespace

void PageHost::writePageFrame(QNThtmlGen& gen, const char* heading) {
  const QNTastr name = unitName();
  // Table, body and row stay open across the calls below, so each close count must match the
  // nesting exactly. A wrong count would put the menu or the page content into another cell.
  openWith(gen, "table", "class=\"maintable\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\"");
  openWith(gen, "tbody", "");
  openWith(gen, "tr", "");
  openWith(gen, "td", "class=\"logocell\"");
  gen.link("/", "style='display: block;'");
  gen.image("/images/r7logo.png", 0, 0);
  // Two levels: the link around the logo and its cell. The row stays open for the heading cell.
  gen.close(2);
  openWith(gen, "td", "class=\"topcell\"");
  gen.bold();
  gen << name.text() << "  :  " << (heading != nullptr ? heading : "");
  // Three levels: the bold text, the heading cell and the first row. The menu then starts a row of
  // its own.
  gen.close(3);
  openWith(gen, "tr", "");
  openWith(gen, "td", "class=\"menucell\"");
  gen << "<br>";
  // The menu array ends with a null pointer, which a new entry must not displace. Hidden pages are
  // skipped before the URL is looked at, so a hidden entry leaves no gap, whereas a visible one
  // with an empty URL makes a blank line between groups.
  for (const HtmlPage* const* p = pageMenu; *p != nullptr; ++p) {
    const HtmlPage& page = **p;
    if (!page.visible) continue;
    if (page.url.empty()) {
      gen << "<br>";
      continue;
    }
    // The copy gives the link call a terminated string that lives until the call is over.
    const std::string url(page.url);
    gen.link(url.c_str(), "class=\"menulink\"");
    gen << page.heading;
    gen.close(1);
    gen << "<br>\r\n";
  }
  gen << "<br><br><span class='menulink'>" << runningVersion(flashLayout()).text() << "</span>";
  gen.close(1);
  // Left open on purpose, together with its row, body and table: the content of the page is
  // written into this cell.
  openWith(gen, "td", "class='maincell'");
}

void PageHost::startFramedPage(QNThtmlGen& gen, const HtmlPage& page, int refreshSeconds,
                               const char* refreshUrl, bool withDeviceBlock) {
  // Head before frame is required, because writing the head clears the generator.
  writePageHead(gen, page.title, refreshSeconds, refreshUrl, withDeviceBlock);
  writePageFrame(gen, page.heading);
}

// The text goes into the page as it is, markup included. A caller that passes on text from outside
// must escape it first, as notFoundPage does. A null text gives an empty message, and the title
// also serves as the heading.
QNThttpRhtml* PageHost::messagePage(const char* title, const char* text, int refreshSeconds) {
  QNThttpRhtml* response = newHtmlResponse();
  if (refreshSeconds >= 1) {
    startRefreshPage(title, *response, refreshSeconds);
  } else {
    startHtmlPage(title, *response);
  }
  writePageFrame(*response, title);
  *response << "<BR>" << (text != nullptr ? text : "") << "\r\n";
  response->finish(QNThttpResponse::kStatusOk);
  return response;
}

QNThttpRhtml* PageHost::errorPage(const char* text) { return messagePage("Error", text, 0); }

void PageHost::appendDeviceManagementBlock(QNTastr& text) {
  char numbers[2][kVersionNumberBytes];
  for (int bank = 0; bank < 2; ++bank) {
    QNTastr version;
    if (flashLayout() != nullptr) version = flashLayout()->bankVersion(bank).toText("");
    // The placeholder begins with a bracket, neither letter nor digit, so versionNumberOf turns it
    // into an empty string. A bank without software is therefore reported with an empty number and
    // still keeps its position in the list.
    versionNumberOf(version.length() == 0 ? "(No software)" : version.text(), numbers[bank]);
  }
  // The list ends with a null pointer and only points into numbers, so that array has to live
  // until the block has been built.
  const char* banks[3] = {numbers[0], numbers[1], nullptr};
  // True when the unit runs from a bank other than the one set for the next boot; without a flash
  // layout it is false.
  const bool otherBank =
      flashLayout() != nullptr && flashLayout()->executingBank() != flashLayout()->bootBank();
  const QNTastr name = unitName();
  text += QNFdeviceManagementBlock("Orvane", "/images/orvane.png", "update", "*orvane*.tgz",
                                   QN_WEB_UPDATE_SOURCE_URL, banks, "config.xml", otherBank ? 1 : 0,
                                   name.text());
}
