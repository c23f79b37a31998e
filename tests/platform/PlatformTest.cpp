/*
 * Checks the simulated board from path mapping up to commands, the action log and port access. A
 * test that needs files or the log first creates a UnitRoot, which becomes the root the process
 * follows; it then calls the platform functions with unit paths and looks at the results through
 * that root. Commands and calls that would change the machine must appear as lines in
 * root.actions(), while harmless commands really run and leave the log empty. The log is compared
 * as a whole, so an extra line or a changed order fails a test.
 */
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"
#include "platform/command/sim/SimCommandRunner.h"
#include "platform/portio/PortIO.h"
#include "platform/portio/sim/SimPortIO.h"
#include "platform/system/SystemControl.h"
#include "support/UnitRoot.h"

namespace {

using platform::unitPath;

TEST(PlatformBoard, SimulatedIsTheDefaultOffTheUnit) { EXPECT_TRUE(platform::isSimulated()); }

// Absolute unit paths gain the root as a prefix, while relative paths, /dev/null and /proc entries
// pass through. The pass-through must be decided on the normalised path: "/proc/../etc/shadow"
// starts with /proc but means /etc/shadow, so it has to land under the root.
TEST(PlatformBoard, UnitPathsLandUnderTheRoot) {
  qntest::UnitRoot root;
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"/flash/conf/dovuvez.conf", root.path() + "/flash/conf/dovuvez.conf"},
      {"/tmp/tlstreams", root.path() + "/tmp/tlstreams"},
      {"/etc/network/interfaces", root.path() + "/etc/network/interfaces"},
      {"/dev/quellin_hda_memrd0", root.path() + "/dev/quellin_hda_memrd0"},
      {"relative/file", "relative/file"},
      {"/dev/null", "/dev/null"},
      {"/proc/uptime", "/proc/uptime"},
      {"", ""},
      // "." and ".." go before the mapping; nothing climbs above the root's top.
      {"/flash/../../../etc/passwd", root.path() + "/etc/passwd"},
      {"/flash/./conf//x", root.path() + "/flash/conf/x"},
      {"/proc/../etc/shadow", root.path() + "/etc/shadow"},
      {"/dev/shm/../../etc/passwd", root.path() + "/etc/passwd"},
      {"/..", root.path() + "/"},
      {"/flash/conf/", root.path() + "/flash/conf/"},
      {root.path() + "/../../etc/passwd", root.path() + "/etc/passwd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(unitPath(c.in), c.out);
  }
  // Mapping twice changes nothing.
  EXPECT_EQ(unitPath(unitPath("/flash/x")), root.path() + "/flash/x");
}

// Two units' roots in one process (a test of two units): each unit's paths map under its
// own root, whichever root the process's unitPath follows.
TEST(PlatformBoard, UnitPathsUnderAGivenRoot) {
  qntest::UnitRoot first;
  qntest::UnitRoot second;  // the process's root from here on
  // The second root is the current one by now, so a result under the first shows that
  // unitPathUnder uses its argument and not the process's root.
  EXPECT_EQ(platform::unitPathUnder(first.path(), "/var/log/telephony.out"),
            first.path() + "/var/log/telephony.out");
  EXPECT_EQ(platform::unitPathUnder(first.path(), "/flash/../../etc/passwd"),
            first.path() + "/etc/passwd");
  EXPECT_EQ(platform::unitPathUnder(first.path(), "/proc/uptime"), "/proc/uptime");
  EXPECT_EQ(platform::unitPathUnder("", "/flash/x"), "/flash/x");
  EXPECT_EQ(unitPath("/flash/x"), second.path() + "/flash/x");
  EXPECT_EQ(first.real("/flash/x"), first.path() + "/flash/x");
  EXPECT_EQ(second.real("/flash/x"), second.path() + "/flash/x");
  first.writeFile("/flash/conf/a", "first");
  EXPECT_EQ("first", first.readFile("/flash/conf/a"));
  // The file was written through the first root alone; a missing file reads as an empty string
  // here, so this shows that the two units do not share files.
  EXPECT_EQ("", second.readFile("/flash/conf/a"));
}

// Absolute paths lose doubled slashes, "." and "..", and ".." at the top stays at "/". A final "."
// leaves its slash, so "/a/./b/." becomes "/a/b/". A relative path such as "a/../b" comes back
// unchanged.
TEST(PlatformBoard, NormalisePath) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},      {"//", "/"},    {"/a/b/../c", "/a/c"}, {"/a/./b/.", "/a/b/"},
      {"/../..", "/"}, {"/a/..", "/"}, {"a/../b", "a/../b"},  {"/a//b/", "/a/b/"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::normalisePath(in), out) << in;
}

// The machine's own "/" as the simulated board's root ends the process with a message;
// each case runs in a forked process of its own (the test's root stays the parent's).
TEST(PlatformBoardDeathTest, TheMachinesRootIsRefused) {
  GTEST_FLAG_SET(death_test_style, "fast");
  qntest::UnitRoot root;
  // A link to "/" has an innocent name, so comparing the text of the path is not enough to refuse
  // it; the root has to be resolved first. "/tmp/.." below tests the same for dots.
  ASSERT_EQ(symlink("/", root.real("/tmp/top").c_str()), 0);
  const std::string roots[] = {
      "/", "//", "", "/tmp/..", root.real("/tmp/top"), root.real("/tmp/top") + "/"};
  for (const std::string& r : roots) {
    SCOPED_TRACE(r);
    EXPECT_EXIT(platform::setUnitRoot(r), testing::ExitedWithCode(platform::kRefusedRootStatus),
                "the unit root .* is the machine's own /");
  }
}

// The variable is read once, at the first use: each case runs in a fresh process, and
// no unit root of a test is made here that the child could leave behind.
TEST(PlatformBoardDeathTest, TheMachinesRootIsRefusedFromTheEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* value : {"/", "//", ""}) {
    SCOPED_TRACE(value);
    // If unitRoot() returned instead of ending the process, exit(0) would give a status other than
    // the expected one, and the case would fail.
    EXPECT_EXIT(
        {
          setenv("ORVANE_ROOT", value, 1);
          (void)platform::unitRoot();
          std::exit(0);
        },
        testing::ExitedWithCode(platform::kRefusedRootStatus), "machine's own /");
  }
}

TEST(PlatformBoard, OpenBeneathStaysInsideItsDirectory) {
  qntest::UnitRoot root;
  root.writeFile("/web/a/file.txt", "inside");
  root.writeFile("/secret.txt", "outside");
  ASSERT_EQ(0, symlink(root.real("/secret.txt").c_str(), root.real("/web/a/out").c_str()));
  ASSERT_EQ(0, symlink("file.txt", root.real("/web/a/in").c_str()));
  // Dots are fine while the path stays beneath /web, so "a/../a/file.txt" opens but
  // "a/../../secret.txt" does not. Links are judged by their target: "in" leads to its neighbour,
  // "out" leaves the directory. Opening for writing or with O_CREAT is refused even for a path
  // inside.
  const struct {
    const char* path;
    int flags;
    bool opens;
  } cases[] = {
      {"a/file.txt", O_RDONLY, true},      {"a/in", O_RDONLY, true},
      {"a/../a/file.txt", O_RDONLY, true}, {"a/../../secret.txt", O_RDONLY, false},
      {"/secret.txt", O_RDONLY, false},    {"a/out", O_RDONLY, false},
      {"a/file.txt", O_WRONLY, false},     {"a/new.txt", O_RDONLY | O_CREAT, false},
  };
  for (const auto& c : cases) {
    const int fd = platform::openBeneath("/web", c.path, c.flags);
    EXPECT_EQ(c.opens, fd >= 0) << c.path;
    if (fd >= 0) close(fd);
  }
}

TEST(PlatformBoard, ActionLogLinesAreEscaped) {
  qntest::UnitRoot root;
  // The log holds one action per line, so a raw line break in an argument would look like a second
  // action. The backslash is doubled as well, so that a literal backslash followed by n stays
  // distinct from an escaped line break.
  platform::recordAction("umount /flash/a\nb\\x");
  // Unescaped, the second argument would add a line reading "settimeofday 0", as if the clock had
  // been set. The explicit length 4 covers the control bytes of the last argument.
  platform::CommandResult r =
      platform::runCommand({"reboot", "now\nsettimeofday 0", std::string("\r\t\x01\x7f", 4)});
  EXPECT_TRUE(r.recorded);
  EXPECT_EQ(root.actions(),
            (std::vector<std::string>{"umount /flash/a\\nb\\\\x",
                                      "reboot now\\nsettimeofday 0 \\r\\t\\x01\\x7f"}));
}

TEST(PlatformSystem, RebootAndClockAreRecordedNotPerformed) {
  qntest::UnitRoot root;
  EXPECT_EQ(platform::systemControl().setClock(1766300000, 0), 0);
  EXPECT_EQ(platform::systemControl().reboot(), 0);
  // Both calls return 0 and leave their lines in call order; the time is written as seconds with
  // six decimals.
  EXPECT_EQ(root.actions(), (std::vector<std::string>{"settimeofday 1766300000.000000", "reboot"}));
}

TEST(PlatformCommand, MachineChangingCommandsAreRecorded) {
  qntest::UnitRoot root;
  // Recognition has to look past the plain program name: at options in short, bundled and long
  // form (-k, -mk, --kill) and at a program given with its full path. The log keeps the command as
  // it was given, path included.
  std::vector<std::vector<std::string>> recorded = {
      {"reboot"},
      {"mount", "/dev/sda2", "/flash/boot", "ro"},
      {"hwclock", "-w"},
      {"date", "-s", "2026-12-21 10:00"},
      {"dmesg", "-c"},
      {"fuser", "-k", "/flash"},
      {"fuser", "-mk", "/flash"},
      {"fuser", "--kill", "/flash"},
      {"kill", "1"},
      {"ip", "link", "set", "eth0", "up"},
      {"/usr/sbin/reboot"},
  };
  std::vector<std::string> expected;
  for (const auto& argv : recorded) {
    SCOPED_TRACE(platform::commandLine(argv));
    platform::CommandResult r = platform::runCommand(argv);
    EXPECT_TRUE(r.recorded);
    EXPECT_EQ(r.status, 0);
    expected.push_back(platform::commandLine(argv));
  }
  EXPECT_EQ(root.actions(), expected);
}

TEST(PlatformCommand, CommandsRunConfinedWithUnitPaths) {
  qntest::UnitRoot root;
  root.writeFile("/flash/conf/a.txt", "hello; rm -rf /\n");
  // The arguments are unit paths, yet cp really runs; reading /tmp/b.txt through the root proves
  // that both names were resolved beneath it.
  platform::CommandResult r = platform::runCommand({"cp", "/flash/conf/a.txt", "/tmp/b.txt"});
  EXPECT_FALSE(r.recorded);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(root.readFile("/tmp/b.txt"), "hello; rm -rf /\n");

  platform::CommandOptions capture;
  capture.captureOutput = true;
  r = platform::runCommand({"cat", "/tmp/b.txt"}, capture);
  EXPECT_EQ(r.output, "hello; rm -rf /\n");
  EXPECT_TRUE(root.actions().empty());
}

TEST(PlatformCommand, StatusInputAndTimeout) {
  qntest::UnitRoot root;
  platform::CommandOptions options;
  options.captureOutput = true;
  // 200000 bytes are more than a Linux pipe holds by default (64 KiB), so the runner must keep
  // feeding the input while the child reads. wc then has to count the full amount.
  options.input = std::string(200000, 'x');
  platform::CommandResult r = platform::executeCommand({"wc", "-c"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::stoi(r.output), 200000);

  EXPECT_EQ(platform::executeCommand({"false"}, {}).status, 1);
  EXPECT_EQ(platform::executeCommand({"/nonexistent/program"}, {}).status, 127);

  platform::CommandOptions quick;
  quick.timeoutUs = 100000;
  r = platform::executeCommand({"sleep", "10"}, quick);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.status, 128 + 9);
}

// Whatever the caller holds open, even far above 1024 and without close-on-exec, stays
// out of the command.
TEST(PlatformCommand, TheChildKeepsOnlyItsStandardDescriptors) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit saved = limit;
  // An unprivileged process cannot raise its soft limit above the hard one, so the test is skipped
  // where 4096 is out of reach.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 4096)
    GTEST_SKIP() << "descriptor limit too low";
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  const int low = ::open("/dev/null", O_RDONLY);
  // Descriptor 3000 needs the raised soft limit. dup2 leaves close-on-exec off on the copy, so it
  // would reach the command unless the runner closes it.
  ASSERT_EQ(::dup2(low, 3000), 3000);
  platform::CommandOptions capture;
  capture.captureOutput = true;
  const platform::CommandResult r = platform::executeCommand({"ls", "/proc/self/fd"}, capture);
  ::close(3000);
  ::close(low);
  // The limit belongs to the whole process, so it is put back before the checks for the sake of
  // the tests that follow.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "0\n1\n2\n3\n");  // 3: the listing's own directory
}

TEST(PlatformPortIO, WritesAreRecordedAndShared) {
  qntest::UnitRoot root;
  platform::PortIO& ports = platform::portIO();
  EXPECT_EQ(ports.enable(), 0);
  ports.out8(0x378, 0x55);
  EXPECT_EQ(ports.in8(0x378), 0x55);
  // The write is logged with four hex digits for the port and two for the value; reading the port
  // back adds no line.
  EXPECT_EQ(root.actions(), (std::vector<std::string>{"iopl 3", "outb 0x0378 0x55"}));

  // The register file is a file under the root, seen by every process of the unit.
  std::string file = root.readFile("/var/sim/board.bin");
  // The port number is the byte's offset in this file, so the value sent to port 0x378 is found at
  // index 0x378.
  ASSERT_EQ(file.size(), platform::SimPortIO::kFileBytes);
  EXPECT_EQ(static_cast<uint8_t>(file[0x378]), 0x55);
}

// Remembers the last byte written, whatever the port, and answers a read with that byte plus the
// port's distance from 0x300. A read thus shows both that the write arrived and that the device
// was given the right port number.
class EchoDevice : public platform::SimPortDevice {
 public:
  uint8_t read(uint16_t port) override { return static_cast<uint8_t>(last + port - 0x300); }
  void write(uint16_t, uint8_t value) override { last = value; }
  uint8_t last = 0;
};

TEST(PlatformPortIO, ClaimedPortsGoToTheDevice) {
  qntest::UnitRoot root;
  EchoDevice device;
  platform::simPortIO().attach(0x300, 4, device);
  platform::portIO().out8(0x301, 7);
  // 7 was written through port 0x301; reading 0x302 gives 7 + 0x302 - 0x300 = 9, which a plain
  // register file would not return.
  EXPECT_EQ(platform::portIO().in8(0x302), 9);
  // The device is a local object, so it is detached before it goes out of scope. The empty log
  // below shows that a write to a claimed port is not recorded, unlike the one to 0x378 above.
  platform::simPortIO().detach(device);
  EXPECT_TRUE(root.actions().empty());
}

}  // namespace
