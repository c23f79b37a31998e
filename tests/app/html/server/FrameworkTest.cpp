// The page framework: the head with the style sheet and the refresh, the frame with the
// logo, heading, menu and version, the message pages, the device-management block and
// the version numbers; the page table; the hardware found at start.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Golden.h"
#include "QNFTlib/http/QNThtmlGen.h"
#include "QNFTlib/http/QNThttpRhtml.h"
#include "WebAppFixture.h"
#include "html/server/HtmlPage.h"
#include "html/server/PageFramework.h"
#include "platform/portio/sim/SimPanel.h"

namespace qntest {
namespace {

// Checks the parts a page is built from and then whole finished pages. The plain tests call the
// framework's functions and tables directly; the Pages tests go through the WebAppTest fixture,
// which supplies a file tree in root_, a server and ask() for one request. Exact markup is
// compared with golden texts, and text that varies is replaced before the comparison. State that a
// page reads, such as version files, the mount table or the simulated panel, has to be set before
// the request or the server that reads it.
TEST(PageFramework, StyleSheetIsTheGoldenText) {
  // The sheet itself has no final line end, while the golden file ends with one that expectGolden
  // reads as CR LF.
  expectGolden("style.txt", std::string(pageStyleSheet) + "\r\n");
}

// The cases fix the rule: leading letters are passed over, a dot counts only with a digit behind
// it, and a single letter after the digits is kept. So V1..2 gives 1, V1.2. gives 1.2 and V7ab
// gives 7a; a dash among the leading letters gives nothing.
TEST(PageFramework, VersionNumbers) {
  const struct {
    std::string text;
    const char* number;
  } cases[] = {
      {"V1.9.20 2026-12-27", "1.9.20"},
      {"V2.0b 2026-01-01", "2.0b"},
      {"(No software)", ""},
      {"dev-ae948e1 2026-12-27", ""},
      {"1.2", "1.2"},
      {"Ver3.4.x", "3.4"},
      {"V1.2.", "1.2"},
      {"V1..2", "1"},
      {"V7ab", "7a"},
      {"", ""},
      {"V" + std::string(254, '1') + "999", nullptr},  // cut at 255 characters
      {std::string(300, 'V'), ""},
  };
  for (const auto& c : cases) {
    char out[kVersionNumberBytes];
    // Filled with a letter, so a result that is not written or not terminated cannot pass as an
    // empty string.
    std::memset(out, 'x', sizeof out);
    // A text of exactly its own length on the heap, so ASan sees any read beyond it.
    auto* text = new char[c.text.size() + 1];
    std::memcpy(text, c.text.c_str(), c.text.size() + 1);
    versionNumberOf(text, out);
    delete[] text;
    if (c.number != nullptr) {
      EXPECT_STREQ(c.number, out) << c.text;
    } else {
      // The V and 254 ones make up the 255 characters that count, so none of the trailing 999 may
      // appear.
      EXPECT_EQ(std::string(254, '1'), out);
    }
  }
  char out[kVersionNumberBytes];
  // A null text is allowed and gives an empty number.
  versionNumberOf(nullptr, out);
  EXPECT_STREQ("", out);
}

// A null entry in urls leaves the address at that place unchecked; its position and visibility
// still count.
TEST(PageFramework, PageTableInMenuOrder) {
  const char* urls[] = {"/connect",
                        "/status",
                        "",
                        "/audio",
                        "/codec",
                        "/streaming",
                        "/network",
                        "/gpio",
                        "/system",
                        "/update",
                        "",
                        "/doc/R7QuickStart.pdf",
                        "/doc/R7UserManual.pdf",
                        "/logs",
                        "",
                        nullptr,
                        nullptr,
                        "/configuremac",
                        "/meters",
                        "/connect_old"};
  int n = 0;
  for (const HtmlPage* const* p = pageMenu; *p != nullptr; ++p, ++n) {
    // Ends the walk if the table's closing null is missing, before urls is read beyond its end.
    ASSERT_LT(n, kPageMenuEntries);
    if (urls[n] != nullptr) {
      EXPECT_EQ(urls[n], (*p)->url) << n;
    }
    // Entries 0 to 16 show in the menu. The last three, /configuremac, /meters and /connect_old,
    // are in the table only to be found by address.
    EXPECT_EQ(n < 17, (*p)->visible) << n;
  }
  EXPECT_EQ(kPageMenuEntries, n);
  // The three separators are one shared record, so the comparison is of pointers.
  EXPECT_EQ(pageMenu[2], pageMenu[10]);
  EXPECT_EQ(pageMenu[2], pageMenu[14]);
  EXPECT_STREQ("MAC", findPage("/configuremac")->title);
  EXPECT_STREQ("Configure MAC &amp; S/N", findPage("/configuremac")->heading);
  EXPECT_STREQ("Meters", findPage("/meters")->title);
  EXPECT_STREQ("Audio Meters", findPage("/meters")->heading);
  EXPECT_STREQ("Manual", findPage("/doc/R7UserManual.pdf")->title);
  // The reboot page is not in the table; it has a record of its own, checked below.
  EXPECT_EQ(nullptr, findPage("/reboot"));
  // The search is exact: another case or a trailing slash finds nothing.
  EXPECT_EQ(nullptr, findPage("/System"));
  EXPECT_EQ(nullptr, findPage("/system/"));
  // The separators have an empty address, yet an empty path must not find them.
  EXPECT_EQ(nullptr, findPage(""));
  EXPECT_EQ("/reboot", rebootPageRecord.url);
  EXPECT_STREQ("Rebooting ...", rebootPageRecord.title);
  EXPECT_FALSE(rebootPageRecord.visible);
}

using Pages = WebAppTest;

TEST_F(Pages, RefreshOnlyFromOneSecond) {
  QNThtmlGen gen(100);
  startRefreshPage("T", gen, 0);
  // Zero seconds means no refresh line at all, not a refresh at once.
  EXPECT_EQ(nullptr, std::strstr(gen.text(), "http-equiv=\"refresh\""));
  startRefreshPage("T", gen, 5);
  // The refresh stands between the style sheet and the title, and the title starts with the unit's
  // name.
  EXPECT_NE(nullptr, std::strstr(gen.text(),
                                 "</style>\r\n<meta http-equiv=\"refresh\" content=\"5\">"
                                 "\r\n<title>Studio A - T</title>"))
      << gen.text();
  // With an address given, the refresh leads to that page instead of loading the same one again.
  server().writePageHead(gen, "T", 90, "/status", false);
  EXPECT_NE(nullptr, std::strstr(gen.text(), "content=\"90; URL=/status\">")) << gen.text();
}

TEST_F(Pages, MessagePageIsTheGoldenPage) {
  Answer page = readOut(server().messagePage("Error", "Some <b>text</b>", 0));
  const std::string version = flash_.executingVersion().toText("").text();
  const size_t at = page.body.find(version);
  // A position of npos would make the replace below throw, so the test has to stop here.
  ASSERT_NE(std::string::npos, at);
  // The running software's version is swapped for a fixed word, which keeps the golden page
  // independent of it.
  page.body.replace(at, version.size(), "VERSION");
  expectGolden("message-page.html", page.body);
  EXPECT_EQ(0u, page.header.find("HTTP/1.0 200 OK\r\n"));
  EXPECT_NE(std::string::npos, page.header.find("Content-Type: text/html\r\n"));
  const Answer refreshed = readOut(server().messagePage("Done", "x", 3));
  EXPECT_NE(std::string::npos, refreshed.body.find("<meta http-equiv=\"refresh\" content=\"3\">"));
}

// Cuts out the block from its opening mark up to the html tag, or gives an empty text if either is
// absent.
std::string blockOf(const std::string& page) {
  const size_t start = page.find("<!--KTQ>");
  const size_t end = page.find("<html>");
  return start == std::string::npos || end == std::string::npos ? ""
                                                                : page.substr(start, end - start);
}

TEST_F(Pages, DeviceBlockOfTheStatusPageMarksTheBootBank) {
  // The third line is the version that the block reports for the running bank.
  root_.writeFile("/flash/dovuvez/version.txt",
                  "SoftwareUpdateArchive V1\nOrvane\nV1.9.20\n2026-12-01\npartition\n");
  const Answer status = ask("GET", "/status");
  // The block follows the document type directly, ahead of the html tag.
  EXPECT_EQ(0u, status.body.find("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
                                 "\r\n<!--KTQ>"));
  expectGolden("device-block-bank0.txt", blockOf(status.body));
  // Other framed pages do not carry the block.
  EXPECT_EQ("", blockOf(ask("GET", "/system", credentials()).body));
}

TEST_F(Pages, DeviceBlockMarksBankOneWhenTheOtherBankRuns) {
  // The unit runs from the second bank (sda6) while the boot loader starts the first.
  root_.writeFile("/etc/mtab",
                  "/dev/sda1 /flash/boot ext3 ro 0 0\n/dev/sda2 /flash/conf ext3 rw 0 0\n"
                  "/dev/sda6 /flash/dovuvez ext3 ro 0 0\n");
  root_.writeFile("/flash/dovuvez/version.txt",
                  "SoftwareUpdateArchive V1\nOrvane\nV2.0b\n2026-12-01\npartition\n");
  root_.writeFile("/flash/alt/version.txt",
                  "SoftwareUpdateArchive V1\nOrvane\nV1.9.20\n2026-11-01\npartition\n");
  const Answer status = ask("GET", "/status");
  // If both banks were the same, the golden comparison would say nothing about which one is
  // marked.
  ASSERT_NE(flash_.executingBank(), flash_.bootBank());
  expectGolden("device-block-bank1.txt", blockOf(status.body));
}

// The page's structure through the tools a person would use: xmllint for validity and
// python3's html.parser for the title, the top cell, the menu and the hidden records.
TEST_F(Pages, FramedPagesParseAndShowTheMenuInOrder) {
  // The variable where names the text being collected, and the end tags clear it. The parser turns
  // entities back into characters, so the heading's &amp; comes out as a plain &. The output is
  // the title, the top cell and then one line of address and text per menu link.
  const std::string script = R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.stack = []; self.title = ''; self.top = ''; self.menu = []
        self.where = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'title': self.where = 'title'
        if tag == 'td' and a.get('class') == 'topcell': self.where = 'top'
        if tag == 'a' and a.get('class') == 'menulink': self.menu.append([a['href'], '']); self.where = 'menu'
        if tag == 'td' and a.get('class') == 'maincell': self.where = None
    def handle_endtag(self, tag):
        if tag in ('title', 'a', 'td'): self.where = None
    def handle_data(self, d):
        if self.where == 'title': self.title += d
        if self.where == 'top': self.top += d
        if self.where == 'menu': self.menu[-1][1] += d.strip()
p = P(); p.feed(sys.stdin.read())
print(p.title); print(p.top.strip())
for href, text in p.menu: print(href + '|' + text)
)";
  // The same for each target: the menu has neither the separators nor the hidden records, even on
  // a hidden page itself.
  const std::string menu =
      "/connect|Connect\n/status|Status\n/audio|Audio\n/codec|Codec\n/streaming|Streaming\n"
      "/network|Network\n/gpio|GPIO\n/system|System\n/update|Software\n"
      "/doc/R7QuickStart.pdf|Quick Start\n/doc/R7UserManual.pdf|User Manual\n/logs|Logs\n"
      "https://www.example.com/register|Activate Warranty\n"
      "https://www.example.com/contact|Contact Us\n";
  const struct {
    const char* target;
    const char* title;
    const char* top;
  } cases[] = {
      {"/status", "Studio A - Status", "Studio A  :  Status"},
      {"/configuremac", "Studio A - MAC", "Studio A  :  Configure MAC & S/N"},
      {"/meters", "Studio A - Meters", "Studio A  :  Audio Meters"},
      {"/reboot", "Studio A - Rebooting ...", "Studio A  :  Rebooting ..."},
      {"/nothing", "Studio A - Error", "Studio A  :  Error"},
  };
  for (const auto& c : cases) {
    const Answer page = ask("GET", c.target, credentials());
    int status = -1;
    const std::string lint =
        commandOutput({"xmllint", "--html", "--noout", "-"}, &status, page.body, true);
    EXPECT_EQ(0, status) << c.target << "\n" << lint;
    // Any output fails the page, even a warning that leaves the exit status at 0.
    EXPECT_EQ("", lint) << c.target;
    const std::string parsed = commandOutput({"python3", "-c", script}, &status, page.body);
    EXPECT_EQ(std::string(c.title) + "\n" + c.top + "\n" + menu, parsed) << c.target;
  }
}

TEST_F(Pages, HardwareFoundAtStart) {
  // A type-2 CPLD at either base brings AES/EBU. The value 0x3D makes a new panel only beside a
  // known CPLD: the last two cases have it and still expect false.
  const struct {
    const char* what;
    platform::SimPanelConfig config;
    bool aesEbu;
    bool newOled;
  } cases[] = {
      {"type-2 CPLD, older panel", {2, 1, 0xFF, 0xFF, 0x3C, 0x01, 0}, true, false},
      {"type-1 CPLD, new panel", {1, 9, 0xFF, 0xFF, 0x3D, 0x01, 0}, false, true},
      {"type-2 CPLD at the second base, new panel", {0xFF, 0xFF, 2, 1, 0x3D, 0x01, 0}, true, true},
      {"no CPLD", {0xFF, 0xFF, 0xFF, 0xFF, 0x3D, 0x01, 0}, false, false},
      {"an unknown CPLD", {2, 7, 0xFF, 0xFF, 0x3D, 0x01, 0}, false, false},
  };
  for (const auto& c : cases) {
    platform::SimPanel::configure(c.config);
    // The server looks at the hardware when it starts, so the panel is configured first and the
    // old server dropped; server() then makes a new one.
    server_.reset();
    EXPECT_EQ(c.aesEbu, server().hasAesEbu()) << c.what;
    EXPECT_EQ(c.newOled, server().hasNewOled()) << c.what;
    EXPECT_FALSE(server().hasNewCpu()) << c.what;
  }
}

}  // namespace
}  // namespace qntest
