// The web interface as a broadcast engineer meets it: a web unit (hub, storage and html
// on a fresh unit root in a private network) driven from Debian's chromium through
// playwright-core (web_scenarios.js, one step per run), with curl beside it and the
// unit's own files read back. Each scenario keeps its pictures in the build tree
// (tests/web-scenarios/<scenario>). Skipped when the set-up script could not bring
// playwright-core or the machine has no chromium.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/UpdateTestSupport.h"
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
  // meanwhile runs again and again while the browser works (the stand-ins' part).
  std::string browse(const std::string& step, const std::string& members,
                     const std::string& password, const std::string& base = kBase,
                     const std::function<void()>& meanwhile = {}) {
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
    int status = -1;
    if (meanwhile) {
      const auto end = std::chrono::steady_clock::now() + kBrowserDeadline;
      while (std::chrono::steady_clock::now() < end) {
        if (waitpid(node, &status, WNOHANG) == node) break;
        meanwhile();
      }
      status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
      status = waitChild(node, kBrowserDeadline);
    }
    EXPECT_EQ(0, status) << root.readFile("/var/log/browser-" + step + ".out");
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
  EXPECT_EQ(8080, unit_->webPort()) << unit_->htmlOut() << unit_->core().output();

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

// The value of a text field on a page as curl gets it, "" when the page has none.
std::string shownValue(const std::string& page, const std::string& name) {
  const std::string body = curl(page, {"-u", "admin:"}).body;
  const std::string key = "name=\"" + name + "\" value=\"";
  size_t at = body.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return body.substr(at, body.find('"', at) - at);
}

bool peerListed(const std::string& alias) {
  return curl("/json/peers", {"-u", "admin:"}).body.find("\"" + alias + "\"") != std::string::npos;
}

// A backup from the software page, three changes (the device name, the LAN address and a
// phonebook entry), then a restore with each part alone: each brings back its own
// setting and leaves the others as they were changed.
TEST_F(WebScenario, BackupAndRestoreByParts) {
  if (!haveBrowser()) GTEST_SKIP() << "no playwright-core (scripts/setup.sh) or chromium";
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(280s));
    return;
  }
  start();
  (void)browse("apply",
               "\"prefix\": \"before-\", \"changes\": [{\"page\": \"/streaming\", "
               "\"name\": \"DEVNAME\", \"value\": \"Studio_Backup\"}, {\"page\": "
               "\"/network\", \"name\": \"ETH0IP\", \"value\": \"10.20.0.5\"}]",
               "");
  // The downloads work once storage holds a record.
  ASSERT_TRUE(waitUntil(
      "the zip backup",
      [] {
        return curl("/getSettings", {"-u", "admin:", "-o", "/dev/null"})
                   .header.find("application/zip") != std::string::npos;
      },
      30s, 500ms));
  const std::string zip = unit_->root().real("/tmp/backup.zip");
  const std::string saved = browse("backup", "\"zip\": " + js(zip), "");
  EXPECT_EQ("config-Studio_Backup.zip", jq(".suggested", saved)) << saved;
  int status = -1;
  const std::string listing = commandOutput({"unzip", "-l", zip}, &status);
  EXPECT_EQ(0, status) << listing;

  // The changes after the backup.
  (void)browse("apply",
               "\"prefix\": \"after-\", \"changes\": [{\"page\": \"/streaming\", "
               "\"name\": \"DEVNAME\", \"value\": \"Changed\"}, {\"page\": "
               "\"/network\", \"name\": \"ETH0IP\", \"value\": \"10.30.0.7\"}]",
               "");
  EXPECT_EQ("200", curl("/cmd/peers/add?addr=rvcp%3Aafter-backup%40grp&alias=AfterBackup",
                        {"-u", "admin:"})
                       .code);
  ASSERT_TRUE(waitUntil(
      "the new entry", [] { return peerListed("AfterBackup"); }, 10s));
  ASSERT_EQ("Changed", shownValue("/streaming", "DEVNAME"));
  ASSERT_EQ("10.30.0.7", shownValue("/network", "ETH0IP"));
  // A restore reads the stored files again: it comes once storage has written the
  // changes, as an engineer restores long after his last change.
  UnitRoot& root = unit_->root();
  ASSERT_TRUE(waitUntil(
      "the changes stored",
      [&] {
        return recordField(root, 37, "text") == "Changed" &&
               root.readFile("/flash/conf/interfaces").find("10.30.0.7") != std::string::npos;
      },
      60s, 500ms))
      << root.readFile("/flash/conf/interfaces");

  // Each part alone; what it brings back, and what stays as it was changed.
  const std::string restored =
      browse("restore", "\"zip\": " + js(zip) + ", \"parts\": [\"buddylist\"]", "");
  EXPECT_EQ("http://127.0.0.1/update", jq(".url", restored)) << restored;
  EXPECT_TRUE(waitUntil(
      "the phonebook restored", [] { return !peerListed("AfterBackup"); }, 20s));
  EXPECT_EQ("Changed", shownValue("/streaming", "DEVNAME"));
  EXPECT_EQ("10.30.0.7", shownValue("/network", "ETH0IP"));

  (void)browse("restore", "\"zip\": " + js(zip) + ", \"parts\": [\"system\"]", "");
  EXPECT_TRUE(waitUntil(
      "the system settings restored",
      [] { return shownValue("/streaming", "DEVNAME") == "Studio_Backup"; }, 20s, 300ms))
      << shownValue("/streaming", "DEVNAME");
  EXPECT_EQ("10.30.0.7", shownValue("/network", "ETH0IP"));

  (void)browse("restore", "\"zip\": " + js(zip) + ", \"parts\": [\"network\"]", "");
  EXPECT_TRUE(waitUntil(
      "the network settings restored",
      [] { return shownValue("/network", "ETH0IP") == "10.20.0.5"; }, 20s, 300ms))
      << shownValue("/network", "ETH0IP") << "\n"
      << unit_->root().readFile(WebUnit::kStorageOut);
  EXPECT_EQ("Studio_Backup", shownValue("/streaming", "DEVNAME"));
}

// The logs page shows the front panel's picture, and its link brings the log archive
// with the stand-in collector's dump and the call engine's log (a stand-in that writes
// it when asked).
TEST_F(WebScenario, DiagnosticsFromTheLogsPage) {
  if (!haveBrowser()) GTEST_SKIP() << "no playwright-core (scripts/setup.sh) or chromium";
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(240s));
    return;
  }
  start();
  UnitRoot& root = unit_->root();
  // The front panel's frame buffer as the panel leaves it: its left half white (level
  // 15), its right half black.
  ASSERT_TRUE(writePanelFrameBuffer("15 if i % 256 < 128 else 0"));
  unit_->log().writeDumpsUnder(root.path());
  std::unique_ptr<QNTudpClient> telephony = unit_->attach(kTelephony);
  ASSERT_NE(nullptr, telephony);
  const std::string archive = root.real("/tmp/saved-logs.zip");
  constexpr uint32_t kWriteLog = 100;
  const std::string seen = browse("logs", "\"archive\": " + js(archive), "", kBase, [&] {
    (void)unit_->log().waitFor("\x01never", std::chrono::milliseconds(50));
    const std::string message = nextMessage(*telephony, 50);
    if (message.size() > 4 && readU32(message) == kWriteLog) {
      const std::string path = message.substr(4, message.find('\0', 4) - 4);
      int status = -1;
      const std::string packed = commandOutput({"gzip", "-c", "-n"}, &status, "telephony's log\n");
      root.writeFile(path, packed);
    }
  });
  EXPECT_EQ("256x64", jq(".screenshot[0] | \"\\(.width)x\\(.height)\"", seen)) << seen;
  // The picture the browser decoded: the left half white, the right half black.
  EXPECT_LT(200, std::atoi(jq(".screenshot[0].left", seen).c_str())) << seen;
  EXPECT_GT(50, std::atoi(jq(".screenshot[0].right", seen).c_str())) << seen;
  const std::string members = commandOutput(
      {"python3", "-c",
       "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
       "print(' '.join(z.namelist()))",
       archive});
  EXPECT_NE(std::string::npos, members.find("logger2.txt.gz")) << members;
  EXPECT_NE(std::string::npos, members.find("telephony.log.gz")) << members;
  // The collector's lines up to the dump line, html's among them.
  const std::string lines =
      commandOutput({"sh", "-c", "unzip -p \"$0\" logger2.txt.gz | gunzip", archive});
  EXPECT_NE(std::string::npos, lines.find("HTML-1: ")) << lines;
}

bool recordedAction(const UnitRoot& root, const std::string& text) {
  for (const std::string& action : root.actions())
    if (action.find(text) != std::string::npos) return true;
  return false;
}

// A partition image uploaded from the software page, its progress page followed to the
// result, the reboot into the bank it went to (recorded by the simulated board); then,
// on the started unit, a full image handed to the hub, after which html ends with it.
TEST_F(WebScenario, SoftwareUpdateFromTheBrowser) {
  if (!haveBrowser()) GTEST_SKIP() << "no playwright-core (scripts/setup.sh) or chromium";
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(280s));
    return;
  }
  start();
  UnitRoot& root = unit_->root();
  // The running bank's version record as an update leaves it, read by html at its start.
  root.writeFile("/flash/dovuvez/version.txt", "SoftwareUpdateArchive V1\nOrvane\n" +
                                                   std::string(CoreUnit::kVersion) +
                                                   "\n2026-01-01\npartition\n");
  unit_->restart();
  ArchiveMaker partition(root, "pV7.7.7");
  partition.version(versionText("partition", "V7.7.7", "2026-12-01 12:30"));
  partition.image(8 * 1024 * 1024 + 17);
  const std::string file = root.real(partition.archive("/tmp/src-partition.tgz"));
  const std::string programmed =
      browse("upload", "\"prefix\": \"partition\", \"follow\": true, \"file\": " + js(file), "");
  EXPECT_NE(std::string::npos, jq(".first", programmed).find("Programming:")) << programmed;
  EXPECT_NE(std::string::npos,
            jq(".last", programmed)
                .find("Update was successful. Installed version is V7.7.7 2026-12-01 12:30"))
      << programmed;
  int status = -1;
  (void)commandOutput({"cmp", "-n", std::to_string(8 * 1024 * 1024 + 17), partition.real("image"),
                       root.real("/dev/sda6")},
                      &status);
  EXPECT_EQ(0, status) << "the bank's image differs";

  const std::string rebooted = browse("reboot", "\"bank\": 1", "");
  EXPECT_NE(std::string::npos, jq(".bankText", rebooted).find("V7.7.7")) << rebooted;
  EXPECT_TRUE(unit_->log().waitFor("HTML-1: Changed bank to secondary, res=0", 20s))
      << unit_->htmlOut();
  EXPECT_TRUE(unit_->log().waitFor("HTML-1: Reboot issued...", 20s)) << unit_->htmlOut();
  EXPECT_TRUE(waitUntil(
      "the recorded reboot", [&] { return recordedAction(root, "reboot"); }, 10s));
  EXPECT_EQ(root.readFile("/flash/boot/grub6.conf"), root.readFile("/flash/boot/grub.conf"));

  // The unit started again; a full image goes to the hub, which ends the unit.
  unit_->restart();
  root.writeFile("/flash/dovuvez/current/bin/renewer", "updater");
  ArchiveMaker full(root, "full");
  full.version(versionText("fullimage", "V8.0.0", "2026-12-01 12:30"));
  full.image(200000);
  const std::string image = root.real(full.archive("/tmp/src-full.tgz"));
  const std::string handed =
      browse("upload", "\"prefix\": \"full\", \"follow\": false, \"file\": " + js(image), "");
  EXPECT_NE(std::string::npos,
            jq(".first", handed).find("The uploaded file is a full flash update, version V8.0.0"))
      << handed;
  EXPECT_EQ(0, unit_->html()->wait(30s)) << unit_->htmlOut();
  EXPECT_NE(std::string::npos, unit_->htmlOut().find("Exiting."));
  EXPECT_TRUE(recordedAction(root, "/tmp/renewer /tmp/upload0.bin"));
}

// The first-contact scenario under `strace -f`: every file it (the programs of the unit,
// the browser, node and the tools) creates, changes or removes lies in a unit root or the
// build tree (check_writes.py reads the trace).
TEST(WebScenarioSafety, FirstContactWritesOnlyInItsRootAndTheBuildTree) {
  if (tracedItself()) GTEST_SKIP() << "the suite's own tracer runs the scenarios";
  if (playwrightDir().empty() || access("/usr/bin/chromium", X_OK) != 0)
    GTEST_SKIP() << "no playwright-core (scripts/setup.sh) or chromium";
  UnitRoot scratch;
  const std::string log = scratch.real("/tmp/strace.log");
  const std::string calls =
      "open,openat,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir,"
      "truncate,symlink,symlinkat,link,linkat,chmod,fchmodat,chown,fchownat,lchown";
  const pid_t pid = spawnSelfUnderStrace(
      {"-f", "-qq", "-y", "-e", "trace=" + calls, "-e", "signal=none", "-o", log},
      {"--gtest_filter=WebScenario.FirstContact"}, scratch.real("/tmp/scenario.out").c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(0, waitChild(pid, std::chrono::seconds(280)))
      << scratch.readFile("/tmp/scenario.out").substr(0, 20000);
  const std::string roots = std::filesystem::temp_directory_path().string() + "/orvane-test-*";
  int status = -1;
  const std::string outside = commandOutput(
      {"python3", QN_SOURCE_DIR "/tests/scenarios/web/check_writes.py", log, roots, QN_BINARY_DIR},
      &status, {}, true);
  EXPECT_EQ(0, status) << outside;
  EXPECT_EQ("", outside);
}

}  // namespace
}  // namespace qntest
