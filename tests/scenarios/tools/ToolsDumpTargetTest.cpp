// The dumps of a running unit as an admitted hub client or a local program asks for
// them: the call engine's log by message 100, the call-control log server's WRFILE and
// the log collector's dump lines. None of them takes the place of a settings file; each
// refusal shows in the log of the program that refused.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/RunUnit.h"
#include "support/Wait.h"

namespace qntest {
namespace {

using namespace std::chrono_literals;

// Sends the datagrams to the local port inside the unit: each argument one datagram (a
// log line with its terminating NUL, as the processes send them).
// The call-control log server's datagrams are its id, a sequence and the key word; a
// writer registers first and names a file with the id it was given.
constexpr const char* kSender = R"(
import socket, struct, sys
port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(3)
if port == 9111:
    s.sendto(struct.pack('<II', 0, 0) + b'CLIENT', ('127.0.0.1', port))
    reply, _ = s.recvfrom(8192)
    cid = struct.unpack('<I', reply[:4])[0]
    for i, name in enumerate(sys.argv[2:]):
        s.sendto(struct.pack('<II', cid, i + 1) + b'WRFILE' + name.encode(), ('127.0.0.1', port))
    try:
        s.recvfrom(8192)
        print('answered')
    except socket.timeout:
        print('no answer')
else:
    for line in sys.argv[2:]:
        s.sendto(line.encode() + b'\0', ('127.0.0.1', port))
)";

std::string send(RunUnit& unit, int port, const std::vector<std::string>& datagrams) {
  std::vector<std::string> argv{"python3", "-c", kSender, std::to_string(port)};
  argv.insert(argv.end(), datagrams.begin(), datagrams.end());
  const std::string out = unit.root().real("/tmp/sender.out");
  const pid_t sender = unit.spawnInside(argv, out);
  EXPECT_EQ(0, waitChild(sender, 20s));
  return unit.root().readFile("/tmp/sender.out");
}

TEST(ToolsDumpTarget, NoDumpRequestReplacesASettingsFileAndEachRefusalIsLogged) {
  if (!insidePrivateNetwork()) {
    ASSERT_EQ(0, rerunInPrivateNetwork(std::chrono::seconds(200)));
    return;
  }
  RunUnit unit;
  ASSERT_TRUE(unit.start()) << unit.failure();
  std::string settings;
  ASSERT_TRUE(waitUntil(
      "the stored settings",
      [&] {
        settings = unit.root().readFile("/flash/conf/dovuvez.conf");
        return !settings.empty();
      },
      40s));
  const auto exists = [&](const char* path) {
    return std::filesystem::exists(unit.root().real(path));
  };
  const bool hadPhonebook = exists("/flash/conf/buddies2.conf");
  const std::string phonebook = unit.root().readFile("/flash/conf/buddies2.conf");

  // An admitted hub client (the shell) asks the call engine for its log over the
  // phonebook; then for the log archive's own dump in /tmp, which it may.
  int status = -1;
  (void)unit.shell("cclog /flash/conf/buddies2.conf", &status);
  EXPECT_EQ(status, 0);
  (void)unit.shell("cclog /tmp/telephony.log.gz", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(waitUntil(
      "the log archive's dump", [&] { return exists("/tmp/telephony.log.gz"); }, 20s));
  const std::string telephonyLog = unit.root().readFile("/var/log/telephony.out");
  EXPECT_NE(telephonyLog.find("Failed to save log file /flash/conf/buddies2.conf"),
            std::string::npos)
      << telephonyLog;
  EXPECT_NE(telephonyLog.find("Trying to save log file /tmp/telephony.log.gz"), std::string::npos)
      << telephonyLog;

  // A local program as a writer of the call-control log server, and lines of a forged
  // channel to the log collector, each naming the settings.
  EXPECT_EQ("no answer\n",
            send(unit, 9111, {"/flash/conf/dovuvez.conf", "/flash/conf/buddies2.conf"}));
  const std::string stamp = "2026-12-27 10:00:00.000 ";
  (void)send(unit, 7997,
             {stamp + "Core-1: LogDumpNow /flash/conf/dovuvez.conf\n",
              stamp + "HTML-1: Special-dump-to-compressed-file-remote-command: "
                      "/flash/conf/buddies2.conf\n",
              stamp + "Core-1: LogDumpNow /tmp/sender.out\n"});
  EXPECT_TRUE(waitUntil(
      "the refusals in the server's log",
      [&] {
        const std::string log = unit.root().readFile("/var/log/tracestore.out");
        return log.find("Refused to write file /flash/conf/dovuvez.conf") != std::string::npos &&
               log.find("Refused to write file /flash/conf/buddies2.conf") != std::string::npos;
      },
      10s))
      << unit.root().readFile("/var/log/tracestore.out");
  // The collector's failure notes, in a dump to a new file that it may write.
  (void)send(unit, 7997,
             {stamp + "Core-1: Special-dump-to-compressed-file-remote-command: /tmp/check.txt\n"});
  std::string dumped;
  EXPECT_TRUE(waitUntil(
      "the collector's failure notes",
      [&] {
        if (!exists("/tmp/check.txt.gz")) return false;
        dumped = commandOutput({"zcat", unit.root().real("/tmp/check.txt.gz")});
        return dumped.find("Log dump to /flash/conf/dovuvez.conf failed") != std::string::npos &&
               dumped.find("Log dump to /flash/conf/buddies2.conf failed") != std::string::npos &&
               dumped.find("Log dump to /tmp/sender.out failed") != std::string::npos;
      },
      20s))
      << dumped;

  EXPECT_EQ(exists("/flash/conf/buddies2.conf"), hadPhonebook);
  EXPECT_EQ(unit.root().readFile("/flash/conf/buddies2.conf"), phonebook);
  EXPECT_EQ(unit.root().readFile("/flash/conf/dovuvez.conf"), settings);
  EXPECT_FALSE(exists("/flash/conf/buddies2.conf.gz"));
}

}  // namespace
}  // namespace qntest
