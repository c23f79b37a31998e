// The built core's ends of the process family: the diagnostic dump on a shutdown
// request, the updater start (message 30), the update mode (message 31), and the
// notices every client may raise.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "CoreMessages.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"

namespace {

using qntest::CoreUnit;
using qntest::RemoteShell;
using qntest::u32;

// The loopback address as a number, with its first byte highest.
constexpr uint32_t kLocalHost = 0x7F000001;
using qntest::kHardware;
using qntest::kHTML;
using qntest::kTelephony;
using qntest::kUI;

std::string text(const std::string& s) { return s + '\0'; }

// Compares whole lines, so an action with further arguments does not count as a match.
bool hasAction(const std::vector<std::string>& actions, const std::string& line) {
  for (const std::string& a : actions)
    if (a == line) return true;
  return false;
}

// A notice as the hub sends it, without its time.
std::string noticeHead(const std::string& body, uint32_t code) {
  // The time that follows takes eight more bytes. For "hello" the head is 4 + 6 + 4 = 14 bytes and
  // the whole notice 22.
  return u32(40) + text(body) + u32(code);
}

TEST(CoreDiagnostics, AShutdownRequestWritesTheDumpWithTheRebootNamesThenClosesTheServer) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  // The dump copies these two files under their reboot names, so they must exist before the
  // request is sent.
  unit.root().writeFile("/flash/conf/dovuvez.conf", "configuration record");
  unit.root().writeFile("/var/log/boot", "boot log");
  auto telephony = unit.attach(kTelephony);
  qntest::drainGreeting(*telephony);
  RemoteShell shell(kLocalHost);
  ASSERT_TRUE(shell.connect());
  shell.sendData(u32(1));
  // The telephony client is told the file name for its own log, which is why it has to be attached
  // before the shutdown request.
  EXPECT_EQ(u32(100) + text("/flash/conf/telephonyReboot.log.gz"),
            qntest::messageWithCode(*telephony, 100));
  EXPECT_TRUE(shell.waitPacket(QNTudpcommHeader::kServerClosed, 2000));
  EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
  EXPECT_TRUE(unit.log().waitFor("Server received shutdown request from client type 5"));
  EXPECT_TRUE(unit.log().waitFor(
      "Core-1: Special-dump-to-compressed-file-remote-command: /flash/conf/loggerReboot.txt"));
  EXPECT_TRUE(hasAction(unit.root().actions(), "dmesg -s 96000"));
  EXPECT_EQ("configuration record", unit.root().readFile("/flash/conf/dovuvezReboot.conf"));
  EXPECT_EQ("boot log", unit.root().readFile("/flash/conf/boot.last"));
  EXPECT_NE(
      std::string::npos,
      unit.output().find("cmd (cp /flash/conf/dovuvez.conf /flash/conf/dovuvezReboot.conf)\r\n"));
}

// With no telephony client to notify and no files to copy, the hub must still close the server and
// exit with 0.
TEST(CoreDiagnostics, WithoutTheFilesOrTelephonyTheDumpStillEndsInTheShutdown) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  RemoteShell shell(kLocalHost);
  ASSERT_TRUE(shell.connect());
  shell.sendData(u32(1));
  EXPECT_TRUE(shell.waitPacket(QNTudpcommHeader::kServerClosed, 2000));
  EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
  EXPECT_TRUE(unit.log().waitFor(
      "Special-dump-to-compressed-file-remote-command: /flash/conf/loggerReboot.txt"));
  EXPECT_EQ("", unit.root().readFile("/flash/conf/dovuvezReboot.conf"));
}

// The archive path and the unit name reach the updater as arguments of their own: no
// shell ever reads them, so quotes and semicolons are only characters.
TEST(CoreDiagnostics, AnUpdateStartsTheUpdaterFromTmpWithThreeArgumentsThenShutsDown) {
  QN_IN_PRIVATE_NETWORK();
  // Each path after the first would be split or would run touch if a shell parsed it. The last two
  // close a double and a single quote respectively.
  const char* const archives[] = {"/tmp/update.tar", "/tmp/my update 'v2'.tar",
                                  "/tmp/x\"; touch /tmp/injected; echo \"",
                                  "/tmp/a';touch /tmp/injected;'b"};
  for (const char* archive : archives) {
    SCOPED_TRACE(archive);
    char previous[4096];
    // The working folder belongs to the whole test process, so it is saved here and put back in
    // each pass.
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    {
      // The hub copies bin/renewer from its working folder, here the unit's software
      // folder, so the hub is started again from there.
      CoreUnit unit;
      const qntest::UnitRoot* rootOfUnit = &unit.root();
      rootOfUnit->writeFile("/flash/dovuvez/current/bin/renewer", "updater");
      ASSERT_EQ(0, chdir(rootOfUnit->real("/flash/dovuvez/current").c_str()));
      // The new hub process inherits the working folder set just above, so the chdir has to come
      // first.
      unit.restartCore();
      auto hardware = unit.attach(kHardware);
      qntest::drainGreeting(*hardware);
      RemoteShell shell(kLocalHost);
      ASSERT_TRUE(shell.connect());
      shell.sendData(u32(30) + text(archive));
      EXPECT_EQ(u32(66) + std::string(1, '\1'), qntest::messageWithCode(*hardware, 66));
      EXPECT_TRUE(shell.waitPacket(QNTudpcommHeader::kServerClosed, 2000));
      EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
      EXPECT_TRUE(
          unit.log().waitFor(std::string("System update request, shutting down, file ") + archive));
      // Put back before the unit goes out of scope, so that the process does not stay in the
      // unit's own folder.
      EXPECT_EQ(0, chdir(previous));
      EXPECT_EQ("updater", rootOfUnit->readFile("/tmp/renewer"));
      EXPECT_EQ("", rootOfUnit->readFile("/tmp/injected"));
      const std::string prefix = std::string("/tmp/renewer ") + archive + " ";
      int starts = 0;
      for (const std::string& a : rootOfUnit->actions()) {
        // rfind with position 0 is a starts-with test, which leaves out the board's other recorded
        // actions.
        if (a.rfind("/tmp/renewer ", 0) != 0) continue;
        ++starts;
        // The archive must follow the program name unchanged, and 15 must come last. The unit name
        // between them is not compared.
        EXPECT_EQ(0u, a.find(prefix)) << a;
        EXPECT_EQ(" 15", a.substr(a.size() - 3)) << a;
      }
      EXPECT_EQ(1, starts);
      EXPECT_FALSE(hasAction(rootOfUnit->actions(), "touch /tmp/injected"));
      // An update takes a shorter way out than a plain shutdown request: the hub closes without
      // writing the dump.
      EXPECT_FALSE(unit.log().contains("Special-dump"));
    }
  }
}

// A stand-in for the updater: it notes its arguments and the unit root it was given,
// waits until the hub that started it has gone, notes that and ends.
constexpr const char* kUpdaterStandIn =
    "#!/bin/sh\n"
    "hub=$PPID\n"
    "printf '%s\\n' \"$@\" \"$ORVANE_ROOT\" > \"$ORVANE_ROOT/tmp/updater-args\"\n"
    "echo stand-in updater running\n"
    "while kill -0 \"$hub\" 2>/dev/null; do sleep 0.05; done\n"
    "echo hub gone >> \"$ORVANE_ROOT/tmp/updater-args\"\n"
    "echo stand-in updater done\n";

// The id the simulated board recorded for the start of a unit program, or -1.
pid_t startedId(const std::vector<std::string>& actions, const std::string& program) {
  for (const std::string& a : actions) {
    // The leading space makes the whole program path match: "/tmp/renewer" is not found at the end
    // of "/x/tmp/renewer".
    const std::string tail = " " + program;
    if (a.rfind("started ", 0) == 0 && a.size() > tail.size() &&
        a.compare(a.size() - tail.size(), tail.size(), tail) == 0) {
      // "started " is eight characters long and stol stops at the next space, so "started 412
      // /tmp/renewer" gives 412.
      return static_cast<pid_t>(std::stol(a.substr(8)));
    }
  }
  return -1;
}

// Waits for a process that is no child of ours to end; ends it by its id at the deadline.
bool endsWithin(pid_t pid, std::chrono::milliseconds deadline) {
  // waitpid works only for children, and the updater was started by the hub. A pidfd can be polled
  // for any process and becomes readable when that process ends.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  // ESRCH means that the process is already gone, which counts as ended. Any other error counts as
  // a failure.
  if (fd < 0) return errno == ESRCH;
  pollfd ready{fd, POLLIN, 0};
  const bool ended = poll(&ready, 1, static_cast<int>(deadline.count())) == 1;
  // The signal goes through the descriptor, so it cannot hit another process that has since been
  // given the same id.
  if (!ended) syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
  close(fd);
  return ended;
}

TEST(CoreDiagnostics, AnUpdateRunsTheInstalledUpdaterWhichOutlivesTheHub) {
  QN_IN_PRIVATE_NETWORK();
  const std::string archive = "/tmp/update v2.tar";
  pid_t updater = -1;
  std::string root;
  std::vector<std::string> lines;
  std::string output;
  {
    CoreUnit unit({}, CoreUnit::Start::installed);
    // Copied because the comparison comes after the block, when the unit no longer exists.
    root = unit.root().path();
    unit.root().writeFile("/flash/dovuvez/current/bin/renewer", kUpdaterStandIn);
    ASSERT_EQ(0, chmod(unit.root().real("/flash/dovuvez/current/bin/renewer").c_str(), 0755));
    auto html = unit.attach(kHTML);
    qntest::drainGreeting(*html);
    ASSERT_EQ(0, qntest::send(*html, 0, u32(30) + text(archive)));
    EXPECT_TRUE(
        unit.log().waitFor(std::string("System update request, shutting down, file ") + archive));
    EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
    updater = startedId(unit.root().actions(), "/tmp/renewer");
    // startedId gives -1 when no start was recorded, and that must not reach endsWithin as a
    // process id.
    ASSERT_GT(updater, 0);
    EXPECT_TRUE(endsWithin(updater, std::chrono::seconds(10)));
    std::istringstream file(unit.root().readFile("/tmp/updater-args"));
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    output = unit.root().readFile("/var/log/renewer.out");
  }
  // Three arguments, the root and the closing note make five lines. The archive name has a space,
  // so splitting it would have given six.
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ(archive, lines[0]);
  EXPECT_EQ("15", lines[2]);
  EXPECT_EQ(root, lines[3]);
  // It noted the hub's end: it outlived the hub.
  EXPECT_EQ("hub gone", lines[4]);
  EXPECT_EQ("stand-in updater running\nstand-in updater done\n", output);
}

TEST(CoreDiagnostics, AnUpdaterThatCannotBeCopiedLeavesTheHubRunning) {
  QN_IN_PRIVATE_NETWORK();
  char previous[4096];
  ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
  qntest::UnitRoot scratch;
  // The hub looks for bin/renewer below its working folder. This empty root has none, and the
  // chdir must precede the start of the unit so that the hub inherits it.
  ASSERT_EQ(0, chdir(scratch.path().c_str()));
  CoreUnit unit;
  RemoteShell shell(kLocalHost);
  ASSERT_TRUE(shell.connect());
  shell.sendData(u32(30) + text("/tmp/update.tar"));
  EXPECT_TRUE(unit.log().waitFor("Core-3: Cannot copy 'renewer' to /tmp"));
  EXPECT_EQ(0, chdir(previous));
  // The copy comes before the shutdown is announced, so a failed copy leaves the hub serving its
  // clients.
  EXPECT_FALSE(unit.log().contains("System update request"));
  EXPECT_TRUE(unit.program().running());
}

TEST(CoreDiagnostics, UpdateModeBitsFollowValueAndMask) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  RemoteShell shell(kLocalHost);
  ASSERT_TRUE(shell.connect());
  struct Step {
    uint32_t value, mask;
    const char* logged;  // null: ignored
  };
  // Only bits in the mask change: 007 with {0, 2} gives 005, and {0, 1} then gives 004. A value or
  // mask above 7, or a mask of 0, is ignored. Had {8, 1} been taken, its clear low bit would have
  // turned 005 into 004 one step early.
  const Step steps[] = {{5, 4, "007"},   {0, 2, "005"}, {8, 1, nullptr}, {1, 0, nullptr},
                        {0, 8, nullptr}, {0, 1, "004"}, {7, 7, "007"}};
  for (const Step& s : steps) shell.sendData(u32(31) + u32(s.value) + u32(s.mask));
  shell.sendData(u32(1));
  EXPECT_EQ(0, unit.program().wait(std::chrono::seconds(10)));
  // The last line of the hub's log must be there before the drain, or late mode lines could be
  // missed.
  ASSERT_TRUE(unit.log().waitFor("Server terminated."));
  std::vector<std::string> logged;
  for (const std::string& line : unit.log().drain()) {
    const size_t at = line.find("System update mode set to ");
    // The searched text is 26 characters long, and the three digits of the mode follow it.
    if (at != std::string::npos) logged.push_back(line.substr(at + 26, 3));
  }
  std::vector<std::string> expected;
  // Ignored steps add nothing, so one extra or missing log line makes the lists differ.
  for (const Step& s : steps)
    if (s.logged != nullptr) expected.emplace_back(s.logged);
  EXPECT_EQ(expected, logged);
}

TEST(CoreNotices, ANoticeGoesToEveryClientIncludingItsSenderAndTheHistoryIsReplayed) {
  QN_IN_PRIVATE_NETWORK();
  CoreUnit unit;
  auto ui = unit.attach(kUI);
  qntest::drainGreeting(*ui);
  auto telephony = unit.attach(kTelephony);
  qntest::drainGreeting(*telephony);
  // The second attach may have sent the front panel more messages, so it is drained again.
  qntest::drainGreeting(*ui);

  qntest::send(*telephony, 0, u32(40) + text("hello"));
  for (QNTudpClient* client : {ui.get(), telephony.get()}) {
    const std::string notice = qntest::messageWithCode(*client, 40);
    ASSERT_EQ(noticeHead("hello", 0).size() + 8, notice.size());
    EXPECT_EQ(noticeHead("hello", 0), notice.substr(0, notice.size() - 8));
  }
  // Empty: sent to all as {40, "", 0, time}, never kept.
  qntest::send(*telephony, 0, u32(40) + text(""));
  const std::string empty = qntest::messageWithCode(*ui, 40);
  EXPECT_EQ(noticeHead("", 0).size() + 8, empty.size());
  // The head of an empty notice is nine bytes: the code, a lone zero byte and the number 0. With
  // the time it makes 17.
  EXPECT_EQ(noticeHead("", 0), empty.substr(0, 9));
  for (int i = 2; i <= 21; ++i)
    qntest::send(*telephony, 0, u32(40) + text("n" + std::to_string(i)));
  // Same text as the notice just before it, so it must not take a second place in the history.
  qntest::send(*telephony, 0, u32(40) + text("n21"));
  qntest::drainGreeting(*ui);
  qntest::drainGreeting(*telephony);

  auto html = unit.attach(kHTML);
  std::vector<std::string> replayed;
  for (;;) {
    // The replay has no end mark, so 300 ms without a message is taken as its end.
    const std::string msg = qntest::nextMessage(*html, 300);
    if (msg.empty()) break;
    // The text starts after the four-byte code and runs to its zero byte. The number and time
    // behind it are left out of the comparison.
    if (qntest::readU32(msg) == 40) replayed.push_back(msg.substr(4, msg.find('\0', 4) - 4));
  }
  std::vector<std::string> expected{"hello"};
  for (int i = 2; i <= 20; ++i) expected.push_back("n" + std::to_string(i));
  // 21 kept (hello, n2..n21, the repeated n21 once): the first goes.
  expected.erase(expected.begin());
  // hello and n2 to n20 make 20 entries. Dropping hello and adding n21 keeps the count at 20, the
  // size of the history.
  expected.push_back("n21");
  EXPECT_EQ(expected, replayed);
}

}  // namespace
