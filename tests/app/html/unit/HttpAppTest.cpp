// The web application of a running web unit, asked by curl and by headless Chromium
// inside the test's private network: every rule with open and checked paths, GET and
// POST, with and without a query; the challenge; the credentials; the static content
// and its refusals; the hardware found at start; pictures for a person to look at.
#include <csignal>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "WebAppUnit.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

// Headless Chromium on a page of the unit with its credentials, its profile and caches
// under the unit root: what it prints (the DOM with --dump-dom).
std::string headless(UnitRoot& root, std::vector<std::string> what, const std::string& path) {
  const std::string home = root.real("/tmp");
  std::vector<std::string> argv{"env",
                                "HOME=" + home,
                                "TMPDIR=" + home,
                                "XDG_CONFIG_HOME=" + home,
                                "XDG_CACHE_HOME=" + home,
                                "timeout",
                                "90",
                                "chromium",
                                "--headless",
                                "--disable-gpu",
                                "--no-first-run",
                                "--disable-extensions",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--disable-quic",
                                "--user-data-dir=" + root.real("/tmp/chromium-profile"),
                                "--window-size=1024,768"};
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.insert(argv.end(), what.begin(), what.end());
  argv.push_back("http://admin:s3cret@127.0.0.1:80" + path);
  return commandOutput(argv);
}

struct RuleCase {
  const char* path;
  std::vector<std::string> extra;
  const char* code;
  const char* inBody;  // null: not checked
};

TEST_F(WebApp, AnswersEveryRuleThroughCurl) {
  QN_IN_PRIVATE_NETWORK();
  start();
  const std::vector<std::string> post{"-X", "POST", "-d", ""};
  const std::vector<std::string> authPost{"-u", "admin:s3cret", "-X", "POST", "-d", ""};
  const std::vector<std::string> bank{"-u", "admin:s3cret", "-F", "FIRMWARE_BANK=1"};
  const std::vector<std::string> reboot{"-u", "admin:s3cret", "-F", "REBOOT=1"};
  const RuleCase cases[] = {
      {"/tlr/mtr?duration=1", {}, "200", "MTR OCH 1 PEEK:"},
      {"/json/status?x=1", {}, "404", nullptr},
      {"/cmd/call", {}, "401", "401 Authorization Required\n"},
      {"/css/common.css", {}, "200", "body {"},
      {"/css/common.css?v=2", {}, "200", "body {"},
      {"/images/r7logo.png", {}, "200", "PNG"},
      {"/images/none.png", {}, "000", nullptr},
      {"/doc/R7QuickStart.pdf", {}, "200", "%PDF-1."},
      {"/doc/R7UserManual.pdf", {}, "200", "%PDF-1."},
      {"/", {}, "200", "Studio_A  :  Status"},
      {"/status?DEVNAME=zzz", {}, "200", "Studio_A  :  Status"},
      {"/favicon.ico", {}, "200", nullptr},
      {"/Status", {}, "401", nullptr},
      {"/Status", kAuth, "200", "Page not found: /Status"},
      {"/system", {}, "401", nullptr},
      {"/system", kAuth, "200", "Studio_A  :  System"},
      {"/system?DEVNAME=Studio_A", kAuth, "303", nullptr},
      {"/network?sUPDATE=wifi", kAuth, "200", "No Wi-Fi networks found!"},
      {"/network?sUPDATE=1", kAuth, "200", "Studio_A  :  Network"},
      {"/meters", kAuth, "200", "Studio_A  :  Audio Meters"},
      {"/configuremac", kAuth, "200", "Configure MAC &amp; S/N"},
      {"/ping", kAuth, "200", "Page not found: /ping"},
      {"/ping?sPING=10.0.0.1", kAuth, "200", "<span class='wrapper bold red'>"},
      {"/reboot", kAuth, "200", "Studio_A  :  Rebooting ..."},
      {"/reboot?sREBOOT=1", kAuth, "303", nullptr},
      {"/putSettings", kAuth, "303", nullptr},
      {"/config.xml", kAuth, "200", nullptr},
      {"/getSettings", kAuth, "200", nullptr},
      {"/nothing?a=1", kAuth, "303", nullptr},
      {"/nothing", kAuth, "200", "Page not found: /nothing"},
      {"/update", post, "401", nullptr},
      {"/system", authPost, "000", nullptr},
      {"/update", reboot, "200", "POST with no or invalid content."},
      {"/update", bank, "200", "Studio_A  :  Rebooting ..."},
      {"/update", {"-F", "REBOOT=1"}, "401", nullptr},
  };
  for (const RuleCase& c : cases) {
    const Reply reply = curl(c.path, c.extra);
    EXPECT_EQ(c.code, reply.code) << c.path << "\n" << reply.header;
    if (c.inBody != nullptr) {
      EXPECT_NE(std::string::npos, reply.body.find(c.inBody)) << c.path << "\n" << reply.body;
    }
  }
  EXPECT_NE(std::string::npos,
            curl("/system?DEVNAME=Studio_A", kAuth).header.find("Location: /system\r\n"));
  EXPECT_NE(std::string::npos,
            curl("/reboot?sREBOOT=1", kAuth).header.find("Location: /update\r\n"));
  // The stop: refused without credentials, then the process ends.
  EXPECT_EQ("401", curl("/stop").code);
  EXPECT_TRUE(unit_->html()->running());
  EXPECT_EQ("000", curl("/stop", kAuth).code);
  EXPECT_EQ(0, unit_->html()->wait(10s)) << unit_->htmlOut();
}

// The web menu's two documents as a browser gets them: every font is embedded (pdffonts'
// "emb" column), so that any viewer sets the text with the document's own fonts, and the
// text reads as written (pdftotext), words and spaces where the source has them.
TEST_F(WebApp, TheMenusDocumentsEmbedTheirFontsAndReadAsWritten) {
  QN_IN_PRIVATE_NETWORK();
  start();
  struct DocCase {
    const char* path;
    const char* text;
  };
  const DocCase cases[] = {
      {"/doc/R7QuickStart.pdf",
       "Connect the unit\u2019s LAN socket to your network and switch the unit on."},
      {"/doc/R7UserManual.pdf", "Change it on the System page; the two fields must match"},
  };
  for (const DocCase& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string file = unit_->root().real("/tmp/document.pdf");
    const Reply reply = curl(c.path, {"-o", file});
    ASSERT_EQ("200", reply.code);
    int status = -1;
    const std::string fonts = commandOutput({"pdffonts", file}, &status);
    ASSERT_EQ(0, status) << fonts;
    std::istringstream rows(fonts);
    int listed = 0;
    for (std::string row; std::getline(rows, row);) {
      if (row.rfind("name", 0) == 0 || row.rfind("----", 0) == 0 || row.empty()) continue;
      ++listed;
      // name, type (one or two words), encoding, then emb sub uni and the object id.
      std::istringstream words(row);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      ASSERT_GE(w.size(), 7u) << row;
      EXPECT_EQ("yes", w[w.size() - 5]) << row;
    }
    EXPECT_GT(listed, 0) << fonts;
    std::string text = commandOutput({"pdftotext", "-enc", "UTF-8", file, "-"}, &status);
    ASSERT_EQ(0, status);
    for (char& ch : text) {
      if (ch == '\n') ch = ' ';
    }
    EXPECT_NE(std::string::npos, text.find(c.text)) << text.substr(0, 1500);
  }
}

TEST_F(WebApp, TheChallengeAndTheCredentials) {
  QN_IN_PRIVATE_NETWORK();
  start();
  const Reply challenge = curl("/system");
  EXPECT_EQ(0u, challenge.header.find("HTTP/1.0 401 Authorization Required\r\n"));
  EXPECT_NE(
      std::string::npos,
      challenge.header.find("\r\nWWW-Authenticate: Basic realm=\"Orvane Configuration\"\r\n"));
  EXPECT_NE(std::string::npos, challenge.header.find("\r\nContent-Type: text/html\r\n"));
  const auto header = [](const std::string& value) {
    return std::vector<std::string>{"-H", "Authorization: " + value};
  };
  const struct {
    const char* what;
    std::vector<std::string> extra;
    const char* code;
  } cases[] = {
      {"right", {"-u", "admin:s3cret"}, "200"},
      {"any user name", {"-u", "nobody:s3cret"}, "200"},
      {"wrong password", {"-u", "admin:secret"}, "401"},
      {"lower-case basic", header("basic YWRtaW46czNjcmV0"), "401"},
      {"no colon", header("Basic YWRtaW5zM2NyZXQ="), "401"},
      {"bad Base64", header("Basic ***"), "401"},
      {"empty password", {"-u", "admin:"}, "401"},
      {"a zero byte and more after the password", header("Basic YWRtaW46czNjcmV0AGp1bms="), "401"},
      {"characters after the last group", header("Basic YWRtaW46czNjcmV0QQ"), "401"},
      {"a group after the padding", header("Basic YTpzM2NyZXQ=YQ=="), "401"},
      {"padded credentials", header("Basic YTpzM2NyZXQ="), "200"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.code, curl("/system", c.extra).code) << c.what;
  // An empty PASSWD takes an empty password, but only when credentials come.
  ASSERT_TRUE(unit_->driver().send(kSysvarUpdate, textItem(0, "")));
  ASSERT_TRUE(waitUntil(
      "the empty password",
      [] {
        return curl("/system", {"-u", "admin:"}).code == "200";
      },
      10s));
  EXPECT_EQ("401", curl("/system").code);
  // The password never shows in the web process's output.
  EXPECT_EQ(std::string::npos, unit_->htmlOut().find("s3cret"));
}

// Each page leaves in one send of its whole answer, header and body together, and a
// connection costs no call to change its descriptor's mode or to ask for its peer:
// strace attached to the running html while curl asks for the status page, its
// fragment and a page behind the password.
TEST_F(WebApp, EachPageLeavesInOneSendWithoutCallsPerConnection) {
  QN_IN_PRIVATE_NETWORK();
  if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  start();
  const std::string trace = unit_->root().real("/tmp/html.trace");
  const pid_t tracer = spawn({"strace", "-p", std::to_string(unit_->html()->pid()), "-e",
                              "trace=accept4,fcntl,getpeername,sendto,sendmsg,write", "-e",
                              "signal=none", "-s", "16", "-o", trace},
                             unit_->root().real("/tmp/strace.out").c_str());
  ASSERT_GT(tracer, 0);
  ASSERT_TRUE(waitUntil(
      "strace attached",
      [&] {
        return unit_->root().readFile("/tmp/strace.out").find("attached") != std::string::npos;
      },
      10s));
  std::vector<std::string> answers;
  for (const char* path : {"/status", "/status?sUPDATE=1", "/system"}) {
    const Reply reply = curl(path, kAuth);
    ASSERT_EQ("200", reply.code) << path;
    answers.push_back(std::to_string(reply.header.size() + reply.body.size()));
  }
  ::kill(tracer, SIGTERM);  // it detaches and ends by the signal
  (void)waitChild(tracer, 10s);
  std::istringstream lines(unit_->root().readFile("/tmp/html.trace"));
  std::vector<std::string> sends;
  int accepts = 0;
  for (std::string line; std::getline(lines, line);) {
    const bool answer = line.find("HTTP/1.") != std::string::npos;
    if (line.starts_with("sendmsg(") && answer) sends.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_FALSE(answer && (line.starts_with("sendto(") || line.starts_with("write("))) << line;
    EXPECT_FALSE(line.starts_with("fcntl(") || line.starts_with("getpeername(")) << line;
    if (line.starts_with("accept4(") && line.find(" = -1 ") == std::string::npos) {
      ++accepts;
      EXPECT_NE(std::string::npos, line.find("SOCK_NONBLOCK")) << line;
    }
  }
  EXPECT_EQ(answers, sends);
  EXPECT_EQ(3, accepts);
}

// A request that would change something and names another site in Origin or Referer
// (a page there sent the browser) is refused with 403 and changes nothing; the unit's
// own pages and requests without either field work as before.
TEST_F(WebApp, RequestsSentByAnotherSiteChangeNothing) {
  QN_IN_PRIVATE_NETWORK();
  start();
  const auto with = [](std::vector<std::string> extra, const std::string& field) {
    extra.insert(extra.begin(), kAuth.begin(), kAuth.end());
    extra.push_back("-H");
    extra.push_back(field);
    return extra;
  };
  const struct {
    const char* path;
    std::vector<std::string> extra;
    const char* code;
  } cases[] = {
      {"/streaming?DEVNAME=Evil", with({}, "Referer: http://evil.example/page"), "403"},
      {"/streaming?DEVNAME=Evil", with({}, "Origin: http://evil.example"), "403"},
      {"/streaming?DEVNAME=Evil", with({}, "Origin: null"), "403"},
      {"/streaming?DEVNAME=Evil", with({}, "Referer: http://127.0.0.1.evil.example/"), "403"},
      {"/streaming?DEVNAME=Evil", with({}, "Referer: http://127.0.0.1@evil.example/"), "403"},
      {"/streaming?DEVNAME=Evil", with({}, "Referer: http://127.0.0.1:8080/"), "403"},
      {"/system?sPASSWD1=x&sPASSWD2=x", with({}, "Origin: http://evil.example"), "403"},
      {"/reboot?sREBOOT=1", with({}, "Origin: http://evil.example"), "403"},
      {"/cmd/call", with({}, "Origin: http://evil.example"), "403"},
      {"/stop", with({}, "Referer: http://evil.example/"), "403"},
      {"/putSettings", with({"-F", "system=abc"}, "Origin: http://evil.example"), "403"},
      {"/putSettings", with({"-F", "system=abc"}, "Origin: http://127.0.0.1"), "200"},
      // Looking is no change.
      {"/streaming", with({}, "Referer: http://evil.example/"), "200"},
      {"/status?sUPDATE=1", with({}, "Referer: http://evil.example/"), "200"},
      {"/css/common.css?v=2", with({}, "Referer: http://evil.example/"), "200"},
      // The unit's own pages.
      {"/streaming?DEVNAME=Studio_A", with({}, "Referer: http://127.0.0.1/streaming"), "303"},
      {"/streaming?DEVNAME=Studio_A", with({}, "Origin: http://127.0.0.1:80"), "303"},
      {"/streaming?DEVNAME=Studio_A", with({}, "Referer: HTTP://127.0.0.1:80/x?y=1"), "303"},
  };
  for (const auto& c : cases) {
    const Reply reply = curl(c.path, c.extra);
    EXPECT_EQ(c.code, reply.code) << c.path << " " << c.extra.back();
  }
  EXPECT_TRUE(unit_->html()->running());
  EXPECT_EQ("200", curl("/streaming", kAuth).code);
  EXPECT_EQ("200", curl("/system", kAuth).code);  // the password stayed
  // Without either field the form goes through, as from a script.
  EXPECT_EQ("303", curl("/streaming?DEVNAME=Studio_B", kAuth).code);
  ASSERT_TRUE(waitUntil("the new name", [] {
    return curl("/status").body.find("Studio_B  :  Status") != std::string::npos;
  }));
  const std::string status = curl("/status").body;
  EXPECT_EQ(std::string::npos, status.find("Evil"));
}

TEST_F(WebApp, StaticContentStaysBelowHtdocs) {
  QN_IN_PRIVATE_NETWORK();
  start();
  UnitRoot& root = unit_->root();
  root.writeFile("/etc/shadow", "root:hidden:1:0:99999:7:::\n");
  const std::string htdocs = root.real(std::string(WebUnit::kWebDir) + "/htdocs");
  ASSERT_EQ(0, symlink(root.real("/etc/shadow").c_str(), (htdocs + "/images/shadow.png").c_str()));
  ASSERT_EQ(0, symlink("/etc", (htdocs + "/css/etc").c_str()));
  for (const char* path : {"/images/../../../../../etc/shadow", "/images/../../../etc/shadow",
                           "/css/../../html/htdocs/css/common.css", "/images/shadow.png",
                           "/css/etc/shadow", "/images//r7logo.png", "/images/./r7logo.png",
                           "/images/..%2f..%2fetc%2fshadow", "/images/..\\..\\x"}) {
    const Reply reply = curl(path);
    EXPECT_EQ("000", reply.code) << path;
    EXPECT_EQ(std::string::npos, reply.body.find("hidden")) << path;
  }
  const struct {
    const char* path;
    const char* type;
  } types[] = {{"/css/common.css", "text/css"},
               {"/images/r7logo.png", "image/png"},
               {"/images/orvane.png", "image/png"},
               {"/favicon.ico", "application/octet-stream"},
               {"/", "text/html"}};
  for (const auto& t : types) {
    EXPECT_NE(std::string::npos,
              curl(t.path).header.find(std::string("\r\nContent-Type: ") + t.type + "\r\n"))
        << t.path;
  }
  EXPECT_EQ(root.readFile(std::string(WebUnit::kWebDir) + "/htdocs/css/common.css"),
            curl("/css/common.css").body);
}

TEST_F(WebApp, HardwareFoundAtStartIsLogged) {
  QN_IN_PRIVATE_NETWORK();
  unit_ = std::make_unique<WebUnit>();
  EXPECT_NE(std::string::npos, unit_->htmlOut().find("AES/EBU:1 NewOLED:1")) << unit_->htmlOut();
  EXPECT_NE(std::string::npos, unit_->htmlOut().find("New CPU SOM:0"));
  platform::SimPanelConfig older;
  older.controllerId = 0x3C;
  platform::SimPanel::configure(older);
  unit_->restart();
  EXPECT_NE(std::string::npos, unit_->htmlOut().find("AES/EBU:1 NewOLED:0")) << unit_->htmlOut();
  platform::SimPanelConfig none;
  none.typeAtD000 = 0xFF;
  none.versionAtD000 = 0xFF;
  platform::SimPanel::configure(none);
  unit_->restart();
  EXPECT_NE(std::string::npos, unit_->htmlOut().find("ERROR: Cannot detect motherboard CPLD!"))
      << unit_->htmlOut();
}

// A real browser: an error page and a framed page as pictures in the build tree, and the
// menu links of the DOM in the menu's order.
TEST_F(WebApp, HeadlessChromiumShowsThePages) {
  QN_IN_PRIVATE_NETWORK();
  start();
  UnitRoot& root = unit_->root();
  // The hub's harness writes a short version file of its own; the menu shows a record's.
  root.writeFile("/flash/dovuvez/version.txt", std::string("SoftwareUpdateArchive V1\nOrvane\n") +
                                                   CoreUnit::kVersion +
                                                   "\n2026-12-01\npartition\n");
  unit_->restart();
  ASSERT_TRUE(unit_->driver().send(kSysvarUpdate, textItem(0, "s3cret") + textItem(2, "Studio A")));
  ASSERT_TRUE(waitUntil(
      "the password in html", [] { return curl("/system", kAuth).code == "200"; }, 10s));
  const auto browser = [&](std::vector<std::string> what, const std::string& path) {
    return headless(root, std::move(what), path);
  };
  const std::string pictures = QN_BINARY_DIR "/tests/html-pictures";
  (void)mkdir(pictures.c_str(), 0755);
  for (const auto& [path, name] : {std::pair<std::string, std::string>{"/nothing", "error-page"},
                                   {"/system", "framed-page"}}) {
    const std::string file = pictures + "/" + name + ".png";
    (void)unlink(file.c_str());
    (void)browser({"--screenshot=" + file}, path);
    int status = -1;
    const std::string check = commandOutput({"pngcheck", file}, &status);
    EXPECT_EQ(0, status) << name << " " << check;
  }
  const std::string dom = browser({"--dump-dom"}, "/system");
  size_t at = 0;
  for (const char* link :
       {"/connect", "/status", "/audio", "/codec", "/streaming", "/network", "/gpio", "/system",
        "/update", "/doc/R7QuickStart.pdf", "/doc/R7UserManual.pdf", "/logs",
        "https://www.example.com/register", "https://www.example.com/contact"}) {
    const size_t found = dom.find(std::string("href=\"") + link + "\" class=\"menulink\"", at);
    ASSERT_NE(std::string::npos, found) << link << "\n" << dom;
    at = found;
  }
  EXPECT_EQ(std::string::npos, dom.find("href=\"/configuremac\"")) << dom;
  EXPECT_NE(std::string::npos, dom.find("<title>Studio_A - System</title>"));
  // The running version closes the menu.
  EXPECT_NE(std::string::npos, dom.find(std::string("<br><br><span class=\"menulink\">") +
                                        CoreUnit::kVersion + " 2026-12-01<"))
      << dom;
}

// The setup pages in the browser: their scripts run (the codec selector builds itself
// from the page's data, the WiFi span is filled), and a picture of each for a person to
// look at.
TEST_F(WebApp, SetupPagesInTheBrowser) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(start());
  UnitRoot& root = unit_->root();
  const std::string pictures = QN_BINARY_DIR "/tests/html-pictures";
  (void)mkdir(pictures.c_str(), 0755);
  for (const char* page :
       {"network", "audio", "codec", "streaming", "gpio", "system", "logs", "configuremac"}) {
    const std::string file = pictures + "/setup-" + page + ".png";
    (void)unlink(file.c_str());
    (void)headless(root, {"--screenshot=" + file}, std::string("/") + page);
    int status = -1;
    const std::string check = commandOutput({"pngcheck", file}, &status);
    EXPECT_EQ(0, status) << page << " " << check;
  }
  const std::string codec = headless(root, {"--dump-dom", "--virtual-time-budget=3000"}, "/codec");
  size_t buttons = 0;
  for (size_t at = codec.find("class=\"codec-choice"); at != std::string::npos;
       at = codec.find("class=\"codec-choice", at + 1))
    ++buttons;
  EXPECT_EQ(12u, buttons) << codec;
  EXPECT_NE(std::string::npos, codec.find("name=\"sENCMODE\"")) << codec;
  EXPECT_EQ(std::string::npos, codec.find("does not support the codec selector")) << codec;
}

}  // namespace
}  // namespace qntest
