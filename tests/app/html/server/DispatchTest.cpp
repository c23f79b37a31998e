// The HTTP application's rules in their order, its access check and the static content
// below htdocs, in-process: each request parsed from its bytes and answered as the
// server would.
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "WebAppFixture.h"
#include "html/server/StaticPath.h"

namespace qntest {
namespace {

// Sends requests to the web application in-process and checks the status line, header and body
// that come back. Each test asks its fixture's server one request after another, so a request that
// changes the unit affects those after it and belongs at the end or in a test of its own. The rule
// tests cover path matching, redirects, the stop request and credentials; the static tests add
// files and links below htdocs first and then ask for them. A header position of 0 stands for an
// answer that begins with the given status line.
constexpr const char* kOk = "HTTP/1.0 200 OK\r\n";
constexpr const char* kAuth = "HTTP/1.0 401 Authorization Required\r\n";
constexpr const char* kSeeOther = "HTTP/1.0 303 See Other\r\n";
constexpr const char* kNoHeader = "";

struct RuleCase {
  const char* method;
  const char* target;
  // False sends no Authorization field at all, which is what separates the open paths from the
  // checked ones.
  bool withCredentials;
  // Form content for a POST, built with multipart(name, value); the GET rows leave it empty.
  std::string parts;
  const char* statusLine;  // kNoHeader: the connection closes without an answer
  const char* inBody;      // null: not checked
};

using Dispatch = WebAppTest;

// An unknown path is answered with 200 and a "Page not found" text, so the status line alone
// cannot tell it from a real page. Paths match exactly: /status is open but /Status needs
// credentials, and /system/ is not /system. A query can change the outcome: /nothing gives the
// not-found page, /nothing?a=1 a redirect. The echoed path is escaped, so <b> comes back as
// &lt;b&gt;. The access check comes before the content is looked at, as the /update row without
// credentials shows.
TEST_F(Dispatch, EveryRuleInItsOrder) {
  const RuleCase cases[] = {
      // Open paths: no credentials needed.
      {"GET", "/tlr/mtr", false, "", kOk, "Page not found: /tlr/mtr"},
      {"GET", "/json/status", false, "", kOk, "Page not found: /json/status"},
      {"GET", "/cmd/call", false, "", kOk, "Page not found: /cmd/call"},
      {"GET", "/css/common.css", false, "", kOk, "body"},
      {"GET", "/css/common.css?x=1", false, "", kOk, "body"},
      {"POST", "/css/common.css", false, "", kNoHeader, nullptr},
      {"GET", "/images/r7logo.png", false, "", kOk, "PNG"},
      {"GET", "/images/none.png", false, "", kNoHeader, nullptr},
      {"GET", "/doc/R7UserManual.pdf", false, "", kNoHeader, nullptr},
      {"GET", "/js/none.js", false, "", kNoHeader, nullptr},
      {"GET", "/", false, "", kOk, "Studio A  :  Status"},
      {"GET", "/status", false, "", kOk, "Studio A  :  Status"},
      {"GET", "/status?DEVNAME=x", false, "", kOk, "Studio A  :  Status"},
      {"GET", "/favicon.ico", false, "", kOk, nullptr},
      {"GET", "/DoVuvezAutoMenu.jar", false, "", kAuth, nullptr},
      // Checked paths.
      {"GET", "/Status", false, "", kAuth, nullptr},
      {"GET", "/Status", true, "", kOk, "Page not found: /Status"},
      {"GET", "/system", false, "", kAuth, nullptr},
      {"GET", "/system", true, "", kOk, "Studio A  :  System"},
      {"GET", "/system/", true, "", kOk, "Page not found: /system/"},
      {"GET", "/configuremac", true, "", kOk, "Studio A  :  Configure MAC &amp; S/N"},
      {"GET", "/meters", true, "", kOk, "Studio A  :  Audio Meters"},
      {"GET", "/connect_old", true, "", kOk, "Studio A  :  Connect"},
      {"GET", "/update", true, "", kOk, "Studio A  :  Software"},
      {"POST", "/system", true, "", kNoHeader, nullptr},
      {"POST", "/system", true, multipart("x", "1"), kNoHeader, nullptr},
      {"POST", "/update", true, "", kNoHeader, nullptr},
      {"POST", "/update", true, multipart("REBOOT", "1"), kOk, "POST with no or invalid content."},
      {"POST", "/update", true, multipart("other", "1"), kOk, "POST with no or invalid content."},
      {"POST", "/update", true, multipart("FIRMWARE", "1"), kNoHeader, nullptr},
      {"POST", "/update", true, multipart("FIRMWARE_BANK", "1"), kOk, "Rebooting ..."},
      {"POST", "/update?a=1", true, multipart("FIRMWARE_BANK", "0"), kOk, "Rebooting ..."},
      {"POST", "/update", false, multipart("REBOOT", "1"), kAuth, nullptr},
      {"GET", "/ping", true, "", kOk, "Page not found: /ping"},
      {"GET", "/ping?sPING=10.0.0.1", true, "", kOk, "<span class='wrapper bold red'>"},
      {"GET", "/network?sUPDATE=wifi", true, "", kOk, "Studio A  :  Network"},
      {"GET", "/reboot", true, "", kOk, "Studio A  :  Rebooting ..."},
      {"GET", "/config.xml", true, "", kOk, "Page not found: /config.xml"},
      {"GET", "/tmp/screenshot.png", true, "", kNoHeader, nullptr},
      {"GET", "/logzip", true, "", kOk, "Page not found: /logzip"},
      {"GET", "/getSettings", true, "", kOk, "Page not found: /getSettings"},
      {"GET", "/putSettings", true, "", kSeeOther, nullptr},
      {"GET", "/nothing", true, "", kOk, "Page not found: /nothing"},
      {"GET", "/nothing?a=1", true, "", kSeeOther, nullptr},
      {"GET", "/<b>x</b>", true, "", kOk, "Page not found: /&lt;b&gt;x&lt;/b&gt;"},
      // Last: the form processing renames the unit.
      {"GET", "/system?DEVNAME=abc", true, "", kSeeOther, nullptr},
  };
  for (const RuleCase& c : cases) {
    const Answer answer = ask(c.method, c.target, c.withCredentials ? credentials() : "", c.parts);
    EXPECT_FALSE(answer.none) << c.method << " " << c.target;
    // Only as many characters as the expected status line has are compared, 17 for the 200 line,
    // which leaves the other header fields free to vary.
    EXPECT_EQ(c.statusLine, answer.header.substr(0, std::string(c.statusLine).size()))
        << c.method << " " << c.target << "\n"
        << answer.header;
    if (c.inBody != nullptr) {
      EXPECT_NE(std::string::npos, answer.body.find(c.inBody))
          << c.method << " " << c.target << "\n"
          << answer.body;
    }
  }
  // No request in the table may ask the server to stop, including those answered with "Rebooting
  // ...".
  EXPECT_FALSE(server().stopRequested());
}

// The query must not come back in the Location, because a browser following it would submit the
// same form again. /system?DEVNAME=abc therefore leads to plain /system.
TEST_F(Dispatch, RedirectsGoToThePathWithoutTheQuery) {
  const Answer system = ask("GET", "/system?DEVNAME=abc", credentials());
  // The line breaks on both sides make this match a whole header line, so a Location with a query
  // left on it would fail.
  EXPECT_NE(std::string::npos, system.header.find("\r\nLocation: /system\r\n")) << system.header;
  EXPECT_EQ("", system.body);
  const Answer settings = ask("GET", "/putSettings", credentials());
  EXPECT_NE(std::string::npos, settings.header.find("\r\nLocation: /update\r\n"));
  // No bank holds software at 1 on a fresh unit: the redirect goes to /update.
  const Answer reboot = ask("GET", "/reboot?sREBOOT=1", credentials());
  EXPECT_NE(std::string::npos, reboot.header.find("\r\nLocation: /update\r\n")) << reboot.header;
  // The redirect alone does not prove that nothing was started, so the timer is checked as well.
  EXPECT_FALSE(server().rebootTimer().isActive());
}

// The whole header is compared, so the order of the fields, the realm, the zero length and the
// closing empty line are all fixed.
TEST_F(Dispatch, TheChallengeIsExact) {
  const Answer answer = ask("GET", "/system");
  EXPECT_EQ(std::string(kAuth) + "Server: QNhttpServer/1.0\r\n" +
                "WWW-Authenticate: Basic realm=\"Orvane Configuration\"\r\n" +
                "Content-Type: text/html\r\nContent-Length: 0\r\n\r\n",
            answer.header);
  EXPECT_EQ("", answer.body);
}

// The order matters, because the flag stays set once a stop is accepted. The refused request goes
// first and must leave the flag alone; only then does the one with credentials set it.
TEST_F(Dispatch, StopNeedsCredentialsAndAnswersNothing) {
  EXPECT_EQ(0u, ask("GET", "/stop").header.find(kAuth));
  EXPECT_FALSE(server().stopRequested());
  EXPECT_TRUE(ask("GET", "/stop", credentials()).none);
  EXPECT_TRUE(server().stopRequested());
}

struct CredentialCase {
  const char* what;
  // The complete header line with its line break, so that a row can also misspell the field name
  // or the scheme.
  std::string field;
  bool allowed;
};

// The user name plays no part, and it may even be empty. The password must match in full: one
// character less or more than s3cret is refused. Decoded text without a colon holds no password,
// so it is refused even though it contains the right letters.
TEST_F(Dispatch, CredentialsAreCheckedAgainstThePassword) {
  const CredentialCase cases[] = {
      {"right password", basic(base64("admin:s3cret")), true},
      {"any user name", basic(base64("someone:s3cret")), true},
      {"no user name", basic(base64(":s3cret")), true},
      {"wrong password", basic(base64("admin:s3cre")), false},
      {"longer password", basic(base64("admin:s3crett")), false},
      {"lower-case scheme", "Authorization: basic " + base64("admin:s3cret") + "\r\n", false},
      {"lower-case field", "authorization: Basic " + base64("admin:s3cret") + "\r\n", false},
      {"no colon", basic(base64("admins3cret")), false},
      {"bad Base64", basic("!!!!"), false},
      {"empty password", basic(base64("admin:")), false},
      {"no field", "", false},
  };
  for (const CredentialCase& c : cases) {
    const Answer answer = ask("GET", "/system", c.field);
    // An allowed request must begin with the 200 line. A refused one must not contain that line
    // anywhere, whatever else it answers.
    EXPECT_EQ(c.allowed ? 0u : std::string::npos, answer.header.find(kOk)) << c.what;
  }
}

// A missing field is not the same as an empty password. With PASSWD empty, "admin:" is let in, but
// a request without the field is still challenged, and so is one with a password that is not
// empty.
TEST_F(Dispatch, AnEmptyPasswordStillNeedsCredentials) {
  webVars().assign("PASSWD", "");
  (void)webVars().clearChanged();
  EXPECT_EQ(0u, ask("GET", "/system", basic(base64("admin:"))).header.find(kOk));
  EXPECT_EQ(0u, ask("GET", "/system").header.find(kAuth));
  EXPECT_EQ(0u, ask("GET", "/system", basic(base64("admin:x"))).header.find(kAuth));
}

// The path must begin with a slash, and no segment may be empty, "." or "..". Dots matter only
// when they make up the whole segment, so "..png" and "a.b.c" pass. A backslash or a NUL is
// refused anywhere.
TEST(StaticPath, RefusesEverySegmentThatIsNotPlain) {
  const struct {
    // A std::string, because one row has a NUL inside. Its length of 11 is given explicitly;
    // without it the text would end at "/images/a", which is an acceptable path.
    std::string path;
    bool safe;
  } cases[] = {
      {"/images/r7logo.png", true},
      {"/css/common.css", true},
      {"/images/a.b.c", true},
      {"/images/..png", true},
      {"/images/../../../etc/shadow", false},
      {"/images/..", false},
      {"/images/./r7logo.png", false},
      {"/images/.", false},
      {"/images//r7logo.png", false},
      {"/images/", false},
      {"//etc/passwd", false},
      {"/images\\..\\x", false},
      {"/images/a\\b", false},
      {std::string("/images/a\0b", 11), false},
      {"/", false},
      {"", false},
      {"images/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.safe, staticPathIsSafe(c.path)) << c.path;
}

using StaticContent = WebAppTest;

// A check of the path text cannot see where a link leads or what kind of file a name stands for,
// so this test puts such entries on disk. Links leaving htdocs, a pipe and a directory must all
// answer like a missing file, with no header at all.
TEST_F(StaticContent, TraversalLinksAndOddFilesAnswerAsMissing) {
  // The word "secret" in this file is the marker that the loop below looks for in each body.
  root_.writeFile("/etc/shadow", "root:secret:1:0:99999:7:::\n");
  const std::string htdocs = root_.real(std::string(kWebDir) + "/htdocs");
  ASSERT_EQ(0, symlink(root_.real("/etc/shadow").c_str(), (htdocs + "/images/out.png").c_str()));
  ASSERT_EQ(0, symlink("/etc/passwd", (htdocs + "/css/abs.css").c_str()));
  // A relative target is resolved from the directory of the link, so this one stays inside images.
  ASSERT_EQ(0, symlink("r7logo.png", (htdocs + "/images/in.png").c_str()));
  (void)mkdir((htdocs + "/js").c_str(), 0700);  // the web content may have scripts already
  ASSERT_EQ(0, mkdir((htdocs + "/doc").c_str(), 0700));
  // Opening a pipe for reading normally blocks until a writer appears, so a server that opened it
  // like a plain file would hang here instead of failing.
  ASSERT_EQ(0, mkfifo((htdocs + "/js/pipe.js").c_str(), 0600));
  ASSERT_EQ(0, mkdir((htdocs + "/doc/folder.pdf").c_str(), 0700));
  for (const char* target : {"/images/../../../../etc/shadow", "/images/%2e%2e/%2e%2e/etc/shadow",
                             "/images/out.png", "/css/abs.css", "/js/pipe.js", "/doc/folder.pdf",
                             "/images//r7logo.png", "/images/./r7logo.png", "/images/..\\..\\x"}) {
    const Answer answer = ask("GET", target);
    EXPECT_EQ("", answer.header) << target;
    EXPECT_EQ(std::string::npos, answer.body.find("secret")) << target;
  }
  // A link that stays below htdocs is served.
  EXPECT_EQ(0u, ask("GET", "/images/in.png").header.find(kOk));
}

// The type follows from the file name and not from the content: photo.jpg holds just the word
// "jpeg" and still goes out as image/jpeg. The .ico file gets the general binary type. The
// screenshot lies outside htdocs and is the one row that needs credentials.
TEST_F(StaticContent, EachKindGoesOutWithItsContentType) {
  const std::string htdocs = std::string(kWebDir) + "/htdocs";
  root_.writeFile(htdocs + "/js/page.js", "var x = 1;\n");
  root_.writeFile(htdocs + "/doc/R7QuickStart.pdf", "%PDF-1.4\n");
  root_.writeFile(htdocs + "/images/photo.jpg", "jpeg");
  root_.writeFile(htdocs + "/images/anim.gif", "GIF89a");
  root_.writeFile(htdocs + "/doc/notes.txt", "notes");
  root_.writeFile(htdocs + "/doc/page.html", "<p>");
  root_.writeFile("/tmp/screenshot.png", "png");
  const struct {
    const char* target;
    const char* type;
    bool withCredentials;
  } cases[] = {
      {"/css/common.css", "text/css", false},
      {"/images/r7logo.png", "image/png", false},
      {"/images/orvane.png", "image/png", false},
      {"/images/photo.jpg", "image/jpeg", false},
      {"/images/anim.gif", "image/gif", false},
      {"/js/page.js", "application/javascript", false},
      {"/doc/R7QuickStart.pdf", "application/pdf", false},
      {"/doc/notes.txt", "text/plain", false},
      {"/doc/page.html", "text/html", false},
      {"/favicon.ico", "application/octet-stream", false},
      {"/tmp/screenshot.png", "image/png", true},
  };
  for (const auto& c : cases) {
    const Answer answer = ask("GET", c.target, c.withCredentials ? credentials() : "");
    // Matching the whole line means that a type with a parameter added to it would fail as well.
    EXPECT_NE(std::string::npos,
              answer.header.find(std::string("\r\nContent-Type: ") + c.type + "\r\n"))
        << c.target << "\n"
        << answer.header;
  }
  // The body must be the file byte for byte, with nothing added or converted.
  const std::string css = root_.readFile(htdocs + "/css/common.css");
  EXPECT_EQ(css, ask("GET", "/css/common.css").body);
}

}  // namespace
}  // namespace qntest
