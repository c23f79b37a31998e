// The built telephony program with the built core and the log-server stand-in, in a
// private network: start-up lines and their order, the version, the messages of the
// core reaching the handler, the log-file request, the core's close, and no core at
// all.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/common/tracelog/TelephonyLogReader.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"
#include "tests/app/telephony/TelephonyUnit.h"

namespace {

using qntest::u32;
using namespace std::chrono_literals;

using qntest::kShell;
using qntest::kTelephony;

// Host byte order is right here too, since the program under test runs on the same machine.
std::string u16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string item(uint32_t id, char type, const std::string& value) {
  return u32(id) + u32(type) + value;
}

// The payload starts with the message code. A failed ASSERT leaves only this helper and not the
// calling test, which goes on and fails later at its own checks.
void sendTo(QNTudpClient& client, int destination, const std::string& payload) {
  QNTudpcommMsg& msg = client.newMsg();
  msg.putBlock(payload.data(), static_cast<int>(payload.size()));
  ASSERT_EQ(0, client.sendMsg(msg, destination));
}

// The event lines that reach a log reader within the wait.
std::vector<std::string> eventLines(TelephonyLogReader& reader, size_t count) {
  std::vector<std::string> lines;
  // One limit for the whole call, not per line. If it passes, the shorter list is returned and the
  // caller's comparison shows what is missing. Lines beyond count stay unread for the next call.
  const auto limit = std::chrono::steady_clock::now() + 5s;
  while (lines.size() < count && std::chrono::steady_clock::now() < limit) {
    const int n = reader.poll(200);
    // Nothing arrived in this 200 ms turn; the loop tries again until the limit.
    if (n <= 0) continue;
    const std::string line(reinterpret_cast<const char*>(reader.received()),
                           static_cast<size_t>(n));
    const size_t at = line.find("CIpTelephonyStateHdlr::Event");
    // 28 is the length of the searched text, so what remains is "(event, data length)" and the
    // newline, such as "(58, 0)\n".
    if (at != std::string::npos) lines.push_back(line.substr(at + 28));
  }
  return lines;
}

TEST(TelephonyProgram, StartsUpRunsTheTableAndEndsWithTheCore) {
  QN_IN_PRIVATE_NETWORK();
  qntest::CoreUnit unit;
  qntest::LogServerPeer peer(QN_TRACESTORE_PROGRAM, unit.root().real("/var/log/tracestore.out"));
  TelephonyLogReader reader;
  reader.setWatchKeyboard(false);
  EXPECT_EQ(0, reader.open(0));
  // The reader connects before the program is started, so that the version event raised at
  // start-up is not missed.
  ASSERT_EQ(0, reader.connect("127.0.0.1", 9111, 2000));

  const std::string out = unit.root().real("/var/log/telephony.out");
  const pid_t tel = qntest::spawnWithNullInput({QN_TELEPHONY_PROGRAM}, out);
  // This is the third start-up line, so once it is there the two before it can be read as well.
  ASSERT_TRUE(qntest::waitForText(out, "Started up.")) << qntest::readAll(out);
  const std::vector<std::string> lines = qntest::linesOf(out);
  ASSERT_GE(lines.size(), 3u);
  // Position 0 means that the line begins with this text. The version in it has 5 characters,
  // which with the NUL gives the length 6 expected of event 84.
  EXPECT_EQ(0u, lines[0].find("***** Orvane Telephony 4.5.6 - ")) << lines[0];
  EXPECT_EQ("Connected to server.", lines[1]);
  EXPECT_EQ("Started up.", lines[2]);
  // The version reaches the handler with its NUL.
  EXPECT_EQ(std::vector<std::string>{"(84, 6)\n"}, eventLines(reader, 1));

  // The stamp is UTC now, in the form of the log lines.
  const std::string first = qntest::readAll(out).substr(0, 60);
  int status = 0;
  // The stamp is 23 characters: 10 for the date, a space, 8 for the time, a dot and 3 digits.
  // strptime takes one to six digits for %f, so the length check is what demands milliseconds. Up
  // to a minute of difference is allowed.
  EXPECT_EQ("ok",
            qntest::pythonOutput("import datetime\n"
                                 "s='" +
                                     first.substr(0, 23) +
                                     "'\n"
                                     "t=datetime.datetime.strptime(s,'%Y-%m-%d %H:%M:%S.%f')\n"
                                     "d=abs((datetime.datetime.utcnow()-t).total_seconds())\n"
                                     "print('ok' if d < 60 and len(s)==23 and s[19]=='.' else s)\n",
                                 &status));
  EXPECT_EQ(" Telephony-1: *****", first.substr(23, 19));

  // From here a second client sends to the program through the core, so each message travels the
  // real way.
  auto shell = unit.attach(kShell);
  sendTo(*shell, kTelephony,
         u32(15) + item(28, 'l', u32(3)) + item(29, 'l', u32(9000)) + item(17, 'u', u32(0)));
  sendTo(*shell, kTelephony, u32(72) + u32(0x0A000001) + u16(5004));
  // Interface 1 is not the 3 set above, so this message must leave no event and no line.
  sendTo(*shell, kTelephony, u32(37) + u32(2) + u32(1));
  // Code 102 has no row in the table and is ignored as well.
  sendTo(*shell, kTelephony, u32(102) + u32(1));
  sendTo(*shell, kTelephony, u32(37) + u32(2) + u32(3));
  // Auto answer takes effect first; then the block claims 64 bytes where 2 follow, which ends the
  // message with its error line.
  sendTo(*shell, kTelephony, u32(15) + item(17, 'u', u32(1)) + item(30, 'b', u32(64) + "xy"));
  sendTo(*shell, kTelephony, u32(74));
  // Seven events from seven messages: the first, with its three items, gives 51 and 74, the call
  // gives 56 and 88, and the two ignored ones give none. An event from those would shift the list.
  EXPECT_EQ((std::vector<std::string>{"(51, 6)\n", "(74, 0)\n", "(56, 6)\n", "(88, 4)\n",
                                      "(91, 0)\n", "(73, 0)\n", "(58, 0)\n"}),
            eventLines(reader, 7));
  // The last line expected, so the ones before it are in the file when it appears.
  ASSERT_TRUE(qntest::waitForText(out, "Disconnect"));
  const std::vector<std::string> after = qntest::linesOf(out);
  const std::vector<std::string> expected = {"StreamIFC=3", "ListenPort=9000", "Autoanswer=0",
                                             "Setting transport to ftcp", "Enabling state machine",
                                             "Autoanswer=1", "Bad variable update message!",
                                             // the enabled engine's idle return
                                             "Sending connection status: idle (0)", "Disconnect"};
  // 3 start-up lines and 9 more make 12. The size is checked first because begin() + 3 needs that
  // many lines, and an extra line fails here with the whole output.
  ASSERT_EQ(3 + expected.size(), after.size()) << qntest::readAll(out);
  EXPECT_EQ(expected, std::vector<std::string>(after.begin() + 3, after.end()));

  // A log-file request reaches the log server, which writes the gzip file.
  sendTo(*shell, kTelephony, u32(100) + std::string("/tmp/telephony.log.gz\0", 22));
  ASSERT_TRUE(qntest::waitForText(out, "Trying to save log file /tmp/telephony.log.gz"));
  const std::string gz = unit.root().real("/tmp/telephony.log.gz");
  // The file is written by another process, so the test has to wait for its content.
  EXPECT_TRUE(qntest::waitUntil("the gzip log file", [&] { return !qntest::readAll(gz).empty(); }));
  EXPECT_NE(std::string::npos,
            qntest::commandOutput({"zcat", gz}).find("CIpTelephonyStateHdlr::Event(58, 0)"));

  // The core's close ends the process in order.
  sendTo(*shell, 0, u32(1));
  // Waiting for the exit first makes sure that the output read next is complete.
  EXPECT_EQ(0, qntest::waitExit(tel, 10s));
  EXPECT_EQ("Exiting.", qntest::linesOf(out).back());
}

// A bare root without a core. The log server still runs, so the missing core is what ends the
// program.
TEST(TelephonyProgram, WithoutACoreItWarnsAndEnds) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::LogServerPeer peer(QN_TRACESTORE_PROGRAM, root.real("/var/log/tracestore.out"));
  const std::string out = root.real("/var/log/telephony.out");
  const pid_t tel = qntest::spawnWithNullInput({QN_TELEPHONY_PROGRAM, "-core", "127.0.0.1"}, out);
  EXPECT_EQ(1, qntest::waitExit(tel, 20s));
  const std::vector<std::string> lines = qntest::linesOf(out);
  // Exactly three lines: the program gives up before "Started up." would be printed.
  ASSERT_EQ(3u, lines.size()) << qntest::readAll(out);
  // With no core there, the version reads "not-found".
  EXPECT_EQ(0u, lines[0].find("***** Orvane Telephony not-found - ")) << lines[0];
  EXPECT_EQ("WARNING: Cannot connect to server - aborted!", lines[1]);
  EXPECT_EQ("Exiting.", lines[2]);
}

TEST(TelephonyProgram, AnsweredHelpAndUnknownOptionsEndAtOnce) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  const std::string out = root.real("/var/log/telephony.out");
  // main's result becomes the exit status's low byte.
  EXPECT_EQ(255,
            qntest::waitExit(qntest::spawnWithNullInput({QN_TELEPHONY_PROGRAM, "-help"}, out), 5s));
  // 253 is the low byte of -3, as 255 above is that of -1, so the two endings can be told apart.
  EXPECT_EQ(
      253, qntest::waitExit(qntest::spawnWithNullInput({QN_TELEPHONY_PROGRAM, "-bogus"}, out), 5s));
  EXPECT_NE(std::string::npos, qntest::readAll(out).find("Unknown parameter '-bogus'"));
}

}  // namespace
