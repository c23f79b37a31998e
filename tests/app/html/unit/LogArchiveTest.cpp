// "/logzip" in a running web unit inside the test's private network, with a log collector
// that writes its dump on the dump line, the built storage that writes the variable dump,
// and a telephony stand-in that writes its log on message 100: the archive's members,
// the moved boot log, the packet log, the download and what is left afterwards, a
// missing collector, a second request, and a browser that left.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "support/WebUnit.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kSysvarUpdate = 15;
constexpr uint32_t kWriteLog = 100;
constexpr const char* kArchive = "/tmp/logdata-Studio_1_A.zip";
constexpr const char* kCollectorDump = "/tmp/logger2.txt.gz";

std::string textItem(int32_t id, const std::string& text) {
  return u32(static_cast<uint32_t>(id)) + u32('s') + text + '\0';
}

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

class WebLogArchive : public ::testing::Test {
 protected:
  void start(bool withCollector) {
    unit_ = std::make_unique<WebUnit>();
    root_ = unit_->root().path();
    if (withCollector) unit_->log().writeDumpsUnder(root_);
    telephony_ = unit_->attach(kTelephony);
    ASSERT_NE(nullptr, telephony_);
    ASSERT_TRUE(
        unit_->driver().send(kSysvarUpdate, textItem(0, "s3cret") + textItem(2, "Studio 1/A")));
    ASSERT_TRUE(waitUntil(
        "the unit name in html",
        [&] { return get("/system").find("Studio_1_A  :  System") != std::string::npos; }, 10s))
        << get("/system");
  }
  std::string get(const std::string& path, const std::string& out = "-",
                  const std::string& maxTime = "30") {
    return commandOutput({"curl", "-s", "-g", "--max-time", maxTime, "-u", "admin:s3cret", "-o",
                          out, "-D", "-", "http://127.0.0.1:80" + path});
  }
  // Serves the collector's lines and telephony's log request until the request is done.
  template <class T>
  T serveUntil(std::future<T>& request) {
    while (request.wait_for(0ms) != std::future_status::ready) {
      (void)unit_->log().waitFor("\x01never", 50ms);
      const std::string message = nextMessage(*telephony_, 50);
      if (message.size() > 4 && readU32(message) == kWriteLog) {
        const std::string path = message.substr(4, message.find('\0', 4) - 4);
        int status = -1;
        const std::string packed =
            commandOutput({"gzip", "-c", "-n"}, &status, "telephony's log\n");
        std::ofstream(root_ + path, std::ios::binary) << packed;
      }
    }
    return request.get();
  }
  std::vector<std::string> members(const std::string& zip) {
    std::vector<std::string> names;
    std::istringstream lines(commandOutput(
        {"python3", "-c",
         "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
         "for n in z.namelist(): print(n)",
         zip}));
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    return names;
  }

  std::unique_ptr<WebUnit> unit_;
  std::unique_ptr<QNTudpClient> telephony_;
  std::string root_;
};

TEST_F(WebLogArchive, TheArchiveWithEveryDumpReachesTheBrowser) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(start(true));
  UnitRoot& root = unit_->root();
  // The hub moves the boot log once after its start; this one comes later.
  root.writeFile("/flash/conf/bootlog.txt", "first boot log\n");
  ASSERT_TRUE(waitUntil(
      "the hub's move", [&] { return root.readFile("/tmp/bootlog.txt") == "first boot log\n"; },
      20s));
  root.writeFile("/flash/conf/bootlog.txt", "later boot log\n");
  root.writeFile("/flash/conf/interfaces", "auto lo\n");
  root.writeFile("/tmp/tlstreams", "Sxxx 239.192.0.12 'Studio'\n");
  // The packet log as its writer makes it: 3 records used of 40.
  int status = -1;
  const std::string made = pythonOutput(
      "import ctypes, struct\n"
      "libc = ctypes.CDLL(None)\n"
      "libc.shmat.restype = ctypes.c_void_p\n"
      "sid = libc.shmget(ctypes.c_int(0x85409363 - (1 << 32)), 12 + 22 * 40, 0o1600)\n"
      "assert sid >= 0\n"
      "base = libc.shmat(sid, None, 0)\n"
      "data = struct.pack('<III', 1, 40, 3) + bytes(range(22 * 3)) + bytes(22 * 37)\n"
      "ctypes.memmove(base, data, len(data))\n"
      "open('" +
          root.real("/packetlog.bin") +
          "', 'wb').write(data[:12 + 22 * 3])\n"
          "print('made')\n",
      &status);
  ASSERT_EQ("made", made);

  const std::string download = root.real("/download.zip");
  auto request = std::async(std::launch::async, [&] { return get("/logzip", download); });
  // A second request while the first is built.
  ASSERT_TRUE(waitUntil(
      "the first request parked",
      [] {
        return !commandOutput({"ss", "-Htn", "state", "established", "( sport = :80 )"}).empty();
      },
      5s));
  EXPECT_NE(std::string::npos,
            get("/logzip").find("A file upload is already in progress - please try again later!"));
  const std::string header = serveUntil(request);
  EXPECT_NE(std::string::npos, header.find("200 OK")) << header;
  EXPECT_NE(std::string::npos, header.find("logdata-Studio_1_A.zip")) << header;
  const std::vector<std::string> expected = {"interfaces",      "bootlog.txt",    "sysvarLog.txt",
                                             "tlstreams",       "logger2.txt.gz", "packetLog.bin",
                                             "telephony.log.gz"};
  std::vector<std::string> names = members(download);
  // The sources the unit root holds besides these (its configuration record) stay in place.
  std::vector<std::string> known;
  for (const std::string& name : names) {
    if (std::find(expected.begin(), expected.end(), name) != expected.end()) known.push_back(name);
    EXPECT_EQ(std::string::npos, name.find('/')) << name;
  }
  EXPECT_EQ(expected, known);
  const std::string listing = commandOutput({"unzip", "-t", download}, &status);
  EXPECT_EQ(0, status) << listing;
  EXPECT_EQ(root.readFile("/packetlog.bin"),
            commandOutput({"unzip", "-p", download, "packetLog.bin"}));
  EXPECT_EQ("later boot log\n", commandOutput({"unzip", "-p", download, "bootlog.txt"}));
  // The collector's lines before the dump line.
  const std::string lines =
      commandOutput({"sh", "-c", "unzip -p \"$0\" logger2.txt.gz | gunzip", download});
  EXPECT_NE(std::string::npos, lines.find("HTML-1: ")) << lines;
  EXPECT_EQ("", root.readFile("/flash/conf/bootlog.txt"));
  EXPECT_FALSE(exists(root.real(kCollectorDump)));
  EXPECT_FALSE(exists(root.real(kArchive)));
  (void)shellOutput("ipcrm -M 0x85409363");
}

TEST_F(WebLogArchive, WithoutACollectorTheAnswerComesAfterEightSeconds) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(start(false));
  const std::string download = unit_->root().real("/download.zip");
  const auto begin = Clock::now();
  auto request = std::async(std::launch::async, [&] { return get("/logzip", download); });
  const std::string header = serveUntil(request);
  const auto took = Clock::now() - begin;
  EXPECT_NE(std::string::npos, header.find("200 OK")) << header;
  EXPECT_GE(took, 8s);
  EXPECT_LT(took, 20s);
  const std::vector<std::string> names = members(download);
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "logger2.txt.gz"));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "telephony.log.gz"));
}

TEST_F(WebLogArchive, ABrowserThatLeftLeavesNoArchive) {
  QN_IN_PRIVATE_NETWORK();
  ASSERT_NO_FATAL_FAILURE(start(true));
  auto request = std::async(std::launch::async, [&] { return get("/logzip", "-", "1"); });
  (void)request.get();  // the browser gives up after a second; telephony never answers
  // The collector gets the lines only while someone reads them. The worker removes its
  // dump just before it finishes the archive; the delivery fails at the timer's next look
  // and takes the archive with it.
  const auto present = [&](const char* path) {
    (void)unit_->log().waitFor("\x01never", 10ms);
    return exists(root_ + path);
  };
  ASSERT_TRUE(waitUntil(
      "the collector dump", [&] { return present(kCollectorDump); }, 10s));
  ASSERT_TRUE(waitUntil(
      "the worker's end", [&] { return !present(kCollectorDump); }, 20s));
  ASSERT_TRUE(waitUntil(
      "the archive built", [&] { return present(kArchive); }, 5s));
  EXPECT_TRUE(waitUntil(
      "the archive removed", [&] { return !present(kArchive); }, 5s));
  EXPECT_EQ("", shellOutput("ls " + root_ + "/tmp | grep -E 'logdata|tmpQK' || true"));
}

}  // namespace
}  // namespace qntest
