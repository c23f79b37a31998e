// The tools of a running unit as a service engineer meets them: the unit started by the
// run command from its installed copies, the log collector first; a log viewer on a
// machine of its own; the shutdown dumps the shell's "kill" makes; the web process's log
// archive with the collector's dump in it.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/NetUnit.h"
#include "support/RunUnit.h"
#include "support/UnitNamespace.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

constexpr auto kScenario = std::chrono::seconds(240);

#define QN_TOOLS_IN_PRIVATE_NETWORK()                 \
  do {                                                \
    if (!insidePrivateNetwork()) {                    \
      ASSERT_EQ(0, rerunInPrivateNetwork(kScenario)); \
      return;                                         \
    }                                                 \
  } while (0)

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string exeOf(pid_t pid) {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
}

// The channel names the programs log under.
const std::vector<std::string> kChannels{"Core-", "Storage-",  "UI-",
                                         "HTML-", "Hardware-", "Telephony-"};

// The run command starts the collectors first, then every program from its installed
// copy, each logging to the collector; it says how to reach the tools; Ctrl-C stops all.
TEST(ToolsRun, StartsTheCollectorsFirstAndEveryProgramFromItsInstalledCopy) {
  QN_TOOLS_IN_PRIVATE_NETWORK();
  RunUnit unit;
  ASSERT_TRUE(unit.start()) << unit.failure();
  const std::string out = unit.output();
  size_t at = 0;
  for (const std::string& program : RunUnit::programs()) {
    SCOPED_TRACE(program);
    const size_t line = out.find("started: " + program + " (pid ", at);
    ASSERT_NE(line, std::string::npos) << out;
    at = line;
    const pid_t pid = unit.pidOf(program);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(exeOf(pid), std::filesystem::canonical(unit.installed(program)).string());
  }
  for (const char* hint : {"shell: '", "log viewer: '", "self-test: '"}) {
    EXPECT_NE(out.find(hint), std::string::npos) << out;
  }
  EXPECT_NE(out.find(unit.installed("shell")), std::string::npos) << out;
  // The collector's store, as a viewer on the unit gets it, has every program's lines.
  const std::string viewed = unit.root().real("/tmp/viewer.out");
  const pid_t viewer = unit.spawnInside({unit.installed("logger"), "127.0.0.1"}, viewed);
  ASSERT_GT(viewer, 0);
  for (const std::string& channel : kChannels) {
    EXPECT_TRUE(waitUntil(
        "a line of " + channel + " at the viewer",
        [&] { return readAll(viewed).find(channel) != std::string::npos; }, 20s))
        << readAll(viewed);
  }
  kill(viewer, SIGTERM);
  (void)waitChild(viewer, 10s);
  EXPECT_EQ(unit.stop(), 0) << unit.output();
  const std::string stopped = unit.output();
  for (const std::string& program : RunUnit::programs()) {
    EXPECT_NE(stopped.find("stopped: " + program), std::string::npos) << stopped;
  }
  for (const char* program : {"core", "storage", "ui", "html", "hardware", "telephony"}) {
    // Each ended by itself when the hub closed.
    EXPECT_NE(stopped.find(std::string("stopped: ") + program + " (exit status 0)"),
              std::string::npos)
        << stopped;
  }
}

// A viewer on another machine gets the whole store, then the live lines of every
// channel; a datagram from that machine to the collector's port is not stored.
TEST(ToolsRun, ARemoteViewerGetsTheStoreThenLiveLinesAndItsDatagramsAreNotStored) {
  QN_TOOLS_IN_PRIVATE_NETWORK();
  RunUnit unit;
  UnitNamespace desk;
  ASSERT_TRUE(desk.ready());
  ASSERT_TRUE(joinSpaces(unit.space(), 1, desk, 9));
  ASSERT_TRUE(unit.start()) << unit.failure();
  const std::string viewed = unit.root().real("/tmp/remote-viewer.out");
  pid_t viewer = -1;
  {
    UnitNamespace::Scope there(desk);
    viewer = spawn({unit.installed("logger"), "10.99.0.1"}, viewed.c_str(), true);
  }
  ASSERT_GT(viewer, 0);
  // The store: the start of the hub, long before the viewer came.
  EXPECT_TRUE(waitUntil(
      "the stored start of the hub",
      [&] { return readAll(viewed).find("Core-1: Server startup") != std::string::npos; }, 20s))
      << readAll(viewed);
  // Live: a shell attaching now is logged by the hub while the viewer watches.
  int status = -1;
  (void)unit.shell("ps", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(waitUntil(
      "the shell's attach, live",
      [&] { return readAll(viewed).find("Shell connected from 127.0.0.1") != std::string::npos; },
      20s))
      << readAll(viewed);
  // A line from the engineer's machine to the collector's port.
  const std::string forged = "2026-12-27 10:00:00.000 Core-1: a line from outside";
  EXPECT_EQ(0, desk.run({"python3", "-c",
                         "import socket,sys; s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM);"
                         "s.sendto(sys.argv[1].encode()+b'\\0',('10.99.0.1',7997))",
                         forged}));
  // A later local line comes through; the outside one never did.
  (void)unit.shell("ps", &status);
  EXPECT_TRUE(waitUntil(
      "the second shell's attach",
      [&] {
        const std::string text = readAll(viewed);
        const size_t first = text.find("Shell connected from 127.0.0.1");
        return first != std::string::npos &&
               text.find("Shell connected from 127.0.0.1", first + 1) != std::string::npos;
      },
      20s))
      << readAll(viewed);
  EXPECT_EQ(readAll(viewed).find("a line from outside"), std::string::npos);
  kill(viewer, SIGTERM);
  (void)waitChild(viewer, 10s);
}

// The shell's "kill": the hub writes its shutdown dumps, which are whole gzip files with
// the lines of the run, and the unit's programs end.
TEST(ToolsRun, TheShellsKillWritesTheShutdownDumps) {
  QN_TOOLS_IN_PRIVATE_NETWORK();
  RunUnit unit;
  ASSERT_TRUE(unit.start()) << unit.failure();
  int status = -1;
  (void)unit.shell("kill", &status);
  EXPECT_EQ(status, 0);
  const std::string collector = unit.root().real("/flash/conf/loggerReboot.txt.gz");
  const std::string engine = unit.root().real("/flash/conf/telephonyReboot.log.gz");
  for (const std::string& dump : {collector, engine}) {
    EXPECT_TRUE(waitUntil(
        "the dump " + dump,
        [&] {
          int rc = -1;
          (void)commandOutput({"gzip", "-t", dump}, &rc);
          return rc == 0;
        },
        20s));
  }
  int rc = -1;
  const std::string lines = commandOutput({"gzip", "-dc", collector}, &rc);
  EXPECT_EQ(rc, 0);
  for (const std::string& channel : kChannels) {
    EXPECT_NE(lines.find(channel), std::string::npos) << channel;
  }
  EXPECT_NE(lines.find("Server received shutdown request from client type 5"), std::string::npos)
      << lines.substr(lines.size() > 3000 ? lines.size() - 3000 : 0);
  const std::string engineLines = commandOutput({"gzip", "-dc", engine}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(engineLines.empty());
  // The hub ends its clients; the run command sees a program end and stops the rest,
  // the collectors last.
  EXPECT_EQ(unit.waitEnd(40s), 0) << unit.output();
  const std::string out = unit.output();
  EXPECT_NE(out.find("a program of the unit ended by itself"), std::string::npos) << out;
  EXPECT_NE(out.find("stopped: tracestore"), std::string::npos) << out;
}

// The web process's log archive holds the collector's dump among its members.
TEST(ToolsRun, TheWebLogArchiveHoldsTheCollectorsDump) {
  QN_TOOLS_IN_PRIVATE_NETWORK();
  RunUnit unit;
  ASSERT_TRUE(unit.start()) << unit.failure();
  int status = -1;
  (void)unit.shell("passwd s3cret", &status);
  EXPECT_EQ(status, 0);
  const std::string archive = unit.root().real("/tmp/logs.zip");
  const std::string curlOut = unit.root().real("/tmp/curl.out");
  EXPECT_TRUE(waitUntil(
      "the archive",
      [&] {
        const pid_t curl = unit.spawnInside({"curl", "-s", "-f", "-m", "60", "-u", "admin:s3cret",
                                             "-o", archive, "http://127.0.0.1/logzip"},
                                            curlOut);
        return curl > 0 && waitChild(curl, 90s) == 0;
      },
      120s, 1s))
      << readAll(curlOut);
  int rc = -1;
  const std::string members = commandOutput({"unzip", "-l", archive}, &rc);
  EXPECT_EQ(rc, 0) << members;
  EXPECT_NE(members.find("logger2.txt.gz"), std::string::npos) << members;
  const std::string dump = commandOutput({"unzip", "-p", archive, "logger2.txt.gz"}, &rc);
  const std::string dumpFile = unit.root().real("/tmp/logger2.txt.gz");
  std::ofstream(dumpFile, std::ios::binary) << dump;
  const std::string lines = commandOutput({"gzip", "-dc", dumpFile}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(lines.find("Core-1: Server startup"), std::string::npos);
}

// Reads a gzip member of a zip archive: its text, empty when it is not there.
std::string zippedGzipMember(UnitRoot& root, const std::string& archive,
                             const std::string& member) {
  int rc = -1;
  const std::string packed = commandOutput({"unzip", "-p", archive, member}, &rc);
  if (rc != 0 || packed.empty()) return "";
  const std::string file = root.real("/tmp/member.gz");
  std::ofstream(file, std::ios::binary) << packed;
  return commandOutput({"gzip", "-dc", file}, &rc);
}

// Every line of a collector dump starts with a time stamp and a channel: a stored line
// without its line end would run into the next one's stamp.
const std::regex kLogLineStart(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [A-Za-z]+-\d+: )");

std::vector<std::string> linesNotStartingAsLogLines(const std::string& dump) {
  std::vector<std::string> bad;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_search(line, kLogLineStart)) bad.push_back(line);
  }
  return bad;
}

// A browser asking for a missing file makes the web process log a connection line; the
// line ends there, so the log archive's dump command reaches the collector on a line of
// its own: the archive comes as soon as the dumps are written, with the collector's dump,
// and every line of that dump is a whole line of its own.
TEST(ToolsRun, AConnectionLineOfTheWebProcessLeavesTheArchivesDumpCommandWhole) {
  QN_TOOLS_IN_PRIVATE_NETWORK();
  RunUnit unit;
  ASSERT_TRUE(unit.start()) << unit.failure();
  int status = -1;
  (void)unit.shell("passwd s3cret", &status);
  EXPECT_EQ(status, 0);
  const std::string curlOut = unit.root().real("/tmp/curl.out");
  const pid_t missing = unit.spawnInside(
      {"curl", "-s", "-m", "20", "-o", "/dev/null", "http://127.0.0.1/images/missing.png"},
      curlOut);
  ASSERT_GT(missing, 0);
  (void)waitChild(missing, 30s);
  // The telephony log comes within a second or two of the request; the collector's too.
  const std::string archive = unit.root().real("/tmp/logs.zip");
  const auto begin = std::chrono::steady_clock::now();
  const pid_t curl = unit.spawnInside({"curl", "-s", "-f", "-m", "60", "-u", "admin:s3cret", "-o",
                                       archive, "http://127.0.0.1/logzip"},
                                      curlOut);
  ASSERT_GT(curl, 0);
  ASSERT_EQ(waitChild(curl, 90s), 0) << readAll(curlOut);
  const auto took = std::chrono::steady_clock::now() - begin;
  // Waiting for a dump that never comes costs 8 s.
  EXPECT_LT(took, 7500ms);
  const std::string lines = zippedGzipMember(unit.root(), archive, "logger2.txt.gz");
  ASSERT_FALSE(lines.empty()) << commandOutput({"unzip", "-l", archive});
  EXPECT_NE(lines.find(" Response has no HTTP header\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("Special-dump-to-compressed-file-remote-command"), std::string::npos)
      << lines;
  const std::vector<std::string> bad = linesNotStartingAsLogLines(lines);
  EXPECT_TRUE(bad.empty()) << bad.front();
}

// A hostile client of the hub sends a peer status (message 6) whose name carries a line
// of its own and a terminal's control sequence: ui and html log the name escaped inside
// their own line, so the collector's store holds no forged line of the hub; the one-shot
// shell echoes an operator's line escaped; the viewer shows a raw control byte escaped.
TEST(ToolsRun, TextsFromOutsideAreLoggedEscapedAndTheViewerEscapesControlBytes) {
  QN_TOOLS_IN_PRIVATE_NETWORK();
  RunUnit unit;
  ASSERT_TRUE(unit.start()) << unit.failure();
  const std::string forged = "2026-12-27 10:00:00.000 Core-1: forged by a peer name";
  const std::string sent = unit.root().real("/tmp/hostile.out");
  const pid_t hostile = unit.spawnInside(
      {"python3", "-c",
       "import socket, struct, sys\n"
       "hub = ('127.0.0.1', 7999)\n"
       "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
       "s.settimeout(5)\n"
       "def packet(slot, kind, seq, dest, payload=b''):\n"
       "    return struct.pack('<BBHHH', slot, kind, seq, 5, dest) + payload\n"
       "s.sendto(packet(0xFF, 0, 0, 0xFFFF, struct.pack('<I', 5)), hub)\n"
       "slot = struct.unpack('<I', s.recv(65536)[8:12])[0]\n"
       "name = b'x\\n' + sys.argv[1].encode() + b'\\x1b[2J'\n"
       "body = struct.pack('<I', 6) + name + b'\\0public\\0' + struct.pack('<B', 1)\n"
       "s.sendto(packet(slot, 4, 1, 0, body), hub)\n"
       "s.sendto(packet(slot, 1, 2, 0xFFFF), hub)\n"
       "print('sent')\n",
       forged},
      sent);
  ASSERT_GT(hostile, 0);
  ASSERT_EQ(waitChild(hostile, 30s), 0) << readAll(sent);
  // A raw control byte straight to the collector, as a local process could send it.
  const std::string raw = unit.root().real("/tmp/raw.out");
  const pid_t rawSender = unit.spawnInside(
      {"python3", "-c",
       "import socket\n"
       "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
       "s.sendto(b'2026-12-27 10:00:00.000 Shell-1: bell\\x07 and clear\\x1b[2J\\n\\0',"
       " ('127.0.0.1', 7997))\n"},
      raw);
  ASSERT_GT(rawSender, 0);
  ASSERT_EQ(waitChild(rawSender, 30s), 0) << readAll(raw);
  int status = -1;
  const std::string echoed = unit.shell("bogus\x1b[2Jword", &status);
  EXPECT_NE(echoed.find("ERROR: Unknown command: bogus\\x1b[2Jword"), std::string::npos) << echoed;
  EXPECT_NE(echoed.find("Command 'bogus\\x1b[2Jword' executed"), std::string::npos) << echoed;
  EXPECT_EQ(echoed.find('\x1b'), std::string::npos) << echoed;

  const std::string viewed = unit.root().real("/tmp/viewer.out");
  const pid_t viewer = unit.spawnInside({unit.installed("logger"), "127.0.0.1"}, viewed);
  ASSERT_GT(viewer, 0);
  const std::string escapedName = "x\\n" + forged + "\\x1b[2J@public";
  // ui's line at the collector; html's in its own output (its variables' lines stay there).
  const auto inALineOf = [&](const std::string& text, const std::string& head) {
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
      const size_t end = text.find('\n', at);
      if (text.substr(at, end - at).find(escapedName) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(waitUntil(
      "the escaped name in a line of ui",
      [&] { return inALineOf(readAll(viewed), "UI-1: Buddy status update error"); }, 20s))
      << readAll(viewed);
  const std::string htmlOut = unit.root().real("/var/log/html.out");
  EXPECT_TRUE(waitUntil(
      "the escaped name in a line of html",
      [&] { return inALineOf(readAll(htmlOut), "htmlVars: updatePeerStatus(): Error"); }, 20s))
      << readAll(htmlOut);
  for (const std::string& out : {htmlOut, unit.root().real("/var/log/ui.out")}) {
    const std::string text = readAll(out);
    EXPECT_EQ(text.find("\n" + forged), std::string::npos) << out;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << out;
  }
  EXPECT_TRUE(waitUntil(
      "the raw line, escaped",
      [&] {
        return readAll(viewed).find("Shell-1: bell\\x07 and clear\\x1b[2J") != std::string::npos;
      },
      20s))
      << readAll(viewed);
  kill(viewer, SIGTERM);
  (void)waitChild(viewer, 10s);
  const std::string text = readAll(viewed);
  EXPECT_EQ(text.find("\n" + forged), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\x07'), std::string::npos);
}

}  // namespace
}  // namespace qntest
