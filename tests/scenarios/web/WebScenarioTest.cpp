// The web interface as a broadcast engineer meets it: a web unit (hub, storage and html
// on a fresh unit root in a private network) driven from Debian's chromium through
// playwright-core (web_scenarios.js, one step per run), with curl beside it and the
// unit's own files read back. Each scenario keeps its pictures in the build tree
// (tests/web-scenarios/<scenario>). Skipped when the set-up script could not bring
// playwright-core or the machine has no chromium.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebClient.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRecord = "/flash/conf/dovuvez.conf";
constexpr auto kBrowserDeadline = 150s;

// A JSON string of text (the paths and values the scenarios use).
std::string js(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string jq(const std::string& filter, const std::string& json) {
  std::string out = commandOutput({"jq", "-r", filter}, nullptr, json);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A field of the storage record as python3's struct reads it: a text up to its NUL, or
// a little-endian number of the width given by fmt ("<B", "<H", "<i").
std::string recordField(const UnitRoot& root, int offset, const std::string& fmt) {
  const std::string script =
      "import struct, sys\n"
      "try:\n data = open(sys.argv[1], 'rb').read()\n"
      "except OSError:\n sys.exit(0)\n"
      "at, fmt = int(sys.argv[2]), sys.argv[3]\n"
      "if fmt == 'text':\n print(data[at:at + 31].split(b'\\0')[0].decode('latin-1'))\n"
      "elif len(data) >= at + struct.calcsize(fmt):\n"
      " print(struct.unpack_from(fmt, data, at)[0])\n";
  std::string out =
      commandOutput({"python3", "-c", script, root.real(kRecord), std::to_string(offset), fmt});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class WebScenario : public ::testing::Test {
 protected:
  static bool haveBrowser() {
    return !playwrightDir().empty() && access("/usr/bin/chromium", X_OK) == 0 &&
           access("/usr/bin/node", X_OK) == 0;
  }

  void start() {
    unit_ = std::make_unique<WebUnit>();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    pictures_ = QN_BINARY_DIR "/tests/web-scenarios/" + name;
    (void)commandOutput({"mkdir", "-p", pictures_});
  }

  // One step in the browser with the arguments (members of a JSON object, without the
  // braces; the base URL, the password and the picture folder are added): its result.
  std::string browse(const std::string& step, const std::string& members,
                     const std::string& password, const std::string& base = kBase) {
    UnitRoot& root = unit_->root();
    const std::string args = root.real("/tmp/" + step + "-args.json");
    const std::string result = root.real("/tmp/" + step + "-result.json");
    std::ofstream(args) << "{\"base\": " << js(base) << ", \"password\": " << js(password)
                        << ", \"pictures\": " << js(pictures_) << (members.empty() ? "" : ", ")
                        << members << "}";
    (void)std::remove(result.c_str());
    const std::string home = root.real("/tmp");
    const pid_t node = spawn(
        {"env", "HOME=" + home, "TMPDIR=" + home, "XDG_CONFIG_HOME=" + home,
         "XDG_CACHE_HOME=" + home, "node", QN_SOURCE_DIR "/tests/scenarios/web/web_scenarios.js",
         playwrightDir(), step, args, result},
        root.real("/var/log/browser-" + step + ".out").c_str(), true);
    EXPECT_GT(node, 0);
    EXPECT_EQ(0, waitChild(node, kBrowserDeadline))
        << root.readFile("/var/log/browser-" + step + ".out");
    std::ifstream in(result);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ("null", jq(".error", text.str())) << step;
    return text.str();
  }

  std::unique_ptr<WebUnit> unit_;
  std::string pictures_;
};

// The status page opens without a login; the first framed page asks for credentials; the
// factory password (empty) lets the engineer in, who sets a password of his own on the
// system page; from then on the old one is refused.
TEST_F(WebScenario, FirstContact) {
  if (!haveBrowser()) GTEST_SKIP() << "no playwright-core (scripts/setup.sh) or chromium";
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(240s));
    return;
  }
  start();
  const std::string seen = browse("first-contact", "\"newPassword\": \"n3wpass\"", "");
  EXPECT_EQ("200", jq(".statusCode", seen)) << seen;
  EXPECT_NE(std::string::npos, jq(".statusHeading", seen).find("Status")) << seen;
  EXPECT_NE(std::string::npos, jq(".framedNavigation", seen).find("ERR_INVALID_AUTH_CREDENTIALS"))
      << seen;
  EXPECT_EQ("401", jq(".framedCode", seen)) << seen;
  EXPECT_EQ(0u, jq(".framedChallenge", seen).find("Basic")) << seen;
  EXPECT_EQ("200", jq(".factoryCode", seen)) << seen;
  // The stored password never reaches the page: both fields hold the placeholder.
  EXPECT_EQ("sPASSWD1=*****,sPASSWD2=*****",
            jq("[.passwordFields[] | \"\\(.name)=\\(.value)\"] | join(\",\")", seen))
      << seen;
  EXPECT_NE(std::string::npos, jq(".afterChange", seen).find("ERR_HTTP_RESPONSE_CODE_FAILURE"))
      << seen;
  EXPECT_EQ("401", jq(".oldPasswordCode", seen)) << seen;
  EXPECT_EQ("200", jq(".newPasswordCode", seen)) << seen;
  // curl agrees, and the status page still needs nothing.
  EXPECT_EQ("401", curl("/system", {"-u", "admin:"}).code);
  EXPECT_EQ("200", curl("/system", {"-u", "admin:n3wpass"}).code);
  EXPECT_EQ("200", curl("/status").code);
}

// One setting on each setup page through its form in the browser, the HTTP port last
// (the browser then reconnects at the new port); once storage has written its record,
// every program is killed and started again, and every page shows the new values.
TEST_F(WebScenario, SettingsSurviveARestart) {
  if (!haveBrowser()) GTEST_SKIP() << "no playwright-core (scripts/setup.sh) or chromium";
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(280s));
    return;
  }
  start();
  UnitRoot& root = unit_->root();
  // Each page's field, the value typed (none: the next choice of the select) and where
  // storage keeps it.
  struct Change {
    const char* page;
    const char* name;
    const char* value;
    int offset;
    const char* format;
  };
  const Change changes[] = {{"/streaming", "DEVNAME", "Studio_Web", 37, "text"},
                            {"/audio", "INLEVELL", nullptr, 410, "<B"},
                            {"/codec", "sPROFILE", nullptr, 641, "<H"},
                            {"/gpio", "GPIOSRC1", "gpo-web", 746, "text"},
                            {"/network", "HTTPPORT", "8080", 839, "<i"}};
  constexpr const char* kMoved = "http://127.0.0.1:8080";
  std::string list;
  for (const Change& c : changes) {
    list += std::string(list.empty() ? "" : ", ") + "{\"page\": " + js(c.page) +
            ", \"name\": " + js(c.name) +
            (c.value != nullptr ? ", \"value\": " + js(c.value) : "") +
            (std::string(c.name) == "HTTPPORT" ? ", \"reconnect\": " + js(kMoved) : "") + "}";
  }
  const std::string applied =
      browse("apply", "\"prefix\": \"set-\", \"changes\": [" + list + "]", "");
  EXPECT_EQ("200", jq(".reconnectCode", applied)) << applied;
  std::vector<std::string> values;
  for (size_t i = 0; i < std::size(changes); ++i) {
    const std::string at = ".shown[" + std::to_string(i) + "]";
    SCOPED_TRACE(changes[i].page);
    values.push_back(jq(at + ".set", applied));
    // The form's round trip: the page after Apply shows what was set.
    EXPECT_EQ(values.back(), jq(at + ".value", applied)) << applied;
    if (changes[i].value != nullptr) {
      EXPECT_EQ(changes[i].value, values.back());
    }
  }
  EXPECT_EQ(8080, unit_->webPort()) << unit_->htmlOut();

  // storage writes its record 10 to 13 s after the first unsaved change: polled until
  // every field holds its new value (a loaded machine's late timer allowed for).
  std::string record;
  EXPECT_TRUE(waitUntil(
      "the record with the new values",
      [&] {
        record.clear();
        bool all = true;
        for (size_t i = 0; i < std::size(changes); ++i) {
          const std::string stored = recordField(root, changes[i].offset, changes[i].format);
          record += std::string(changes[i].name) + "=" + stored + " ";
          all = all && stored == values[i];
        }
        return all;
      },
      60s, 500ms))
      << record << "\n"
      << root.readFile(WebUnit::kStorageOut);

  // kill -9 of every program, then the same start again.
  unit_->restart();
  ASSERT_TRUE(waitUntil(
      "html on the stored port", [&] { return unit_->webPort() == 8080; }, 15s))
      << unit_->htmlOut();
  std::string pages;
  for (const Change& c : changes)
    pages += std::string(pages.empty() ? "" : ", ") + "{\"page\": " + js(c.page) +
             ", \"name\": " + js(c.name) + "}";
  const std::string shown =
      browse("read", "\"prefix\": \"after-restart-\", \"changes\": [" + pages + "]", "", kMoved);
  for (size_t i = 0; i < std::size(changes); ++i) {
    const std::string at = ".shown[" + std::to_string(i) + "]";
    SCOPED_TRACE(changes[i].page);
    EXPECT_EQ("200", jq(at + ".code", shown)) << shown;
    EXPECT_EQ(values[i], jq(at + ".value", shown)) << shown;
  }
}

}  // namespace
}  // namespace qntest
