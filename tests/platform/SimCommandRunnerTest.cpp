// The simulated board's commands run confined to the unit root: every way out that
// arguments, options, relative paths, programs and output files offer, tried for real
// against a scratch root with a sentinel folder beside it.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"
#include "platform/command/sim/SimCommandRunner.h"
#include "support/UnitRoot.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh root with a sentinel folder next to it on the host, and makes the root's
// /flash the working directory. A command that escapes by an absolute or relative path would leave
// its mark in the sentinel, which expectSentinelUntouched looks for.
class Confinement : public testing::Test {
 protected:
  void SetUp() override {
    sentinel_ = root_.path() + "-sentinel";
    fs::create_directories(sentinel_);
    writeHost(sentinel_ + "/keep", "keep\n");
    ASSERT_NE(getcwd(previousDir_, sizeof previousDir_), nullptr);
    // Relative paths would start from here: two levels up lies the sentinel's folder.
    ASSERT_EQ(chdir(root_.real("/flash").c_str()), 0);
    root_.writeFile("/flash/t.txt", "archived\n");
    // The archive is made with executeCommand and real host paths, so that it exists before the
    // confined commands under test try to unpack it.
    ASSERT_EQ(
        platform::executeCommand(
            {"tar", "-cf", root_.real("/flash/a.tar"), "-C", root_.real("/flash"), "t.txt"}, {})
            .status,
        0);
  }
  void TearDown() override {
    // The working directory lies inside the root, so the process must leave it before root_ is
    // destroyed after this method; later tests would otherwise start in a folder that may be gone.
    ASSERT_EQ(chdir(previousDir_), 0);
    std::error_code ec;
    fs::remove_all(sentinel_, ec);
  }

  // Takes a host path as it stands, without mapping it under the root. A failed ASSERT leaves this
  // helper only, not the SetUp that called it.
  static void writeHost(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string sentinelName() const { return fs::path(sentinel_).filename().string(); }
  void expectSentinelUntouched() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sentinel_))
      names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"keep"});
    EXPECT_EQ(qntest::commandOutput({"cat", sentinel_ + "/keep"}), "keep\n");
    // Some cases try to remove or replace /dev/null, so it must still be the host's character
    // device, major 1 and minor 3, and not an ordinary file.
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
  }

  qntest::UnitRoot root_;
  std::string sentinel_;
  char previousDir_[4096] = {};
};

TEST_F(Confinement, NoArgumentOptionOrProgramReachesOutsideTheRoot) {
  const std::string out = sentinel_;
  // From the root's /flash, two levels up is the folder that holds the sentinel on the host.
  // Inside the confinement ".." stops at the top, so mkdir -p makes the same path beneath the root
  // instead.
  const std::string up = "../../" + sentinelName();
  // A script from the root that carries a known command's name. It first reaches for the sentinel,
  // then leaves /tmp/argv0, which shows that it ran and that its /tmp was the root's.
  root_.writeFile("/flash/bin/cp", "#!/bin/sh\ntouch " + out + "/argv0\ntouch /tmp/argv0\n");
  ASSERT_EQ(chmod(root_.real("/flash/bin/cp").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> argv;
    std::string madeInside;  // a unit path the command makes inside the root, if any
  };
  const Case cases[] = {
      {{"cp", "/flash/x", "/.."}, "/x"},
      {{"cp", "/flash/x", "--target-directory=" + out}, ""},
      {{"cp", "/flash/x", out + "/copy"}, ""},
      {{"touch", up + "/f"}, ""},
      {{"mkdir", "-p", "--", up + "/d"}, "/" + sentinelName() + "/d"},
      {{"tar", "-xf", "/flash/a.tar", "--directory=" + out}, ""},
      {{"tar", "-xf", "/flash/a.tar", "--to-command=touch " + out + "/ran"}, ""},
      {{"tar", "-xf", "/flash/a.tar", "--to-command=touch /tmp/ran"}, "/tmp/ran"},
      {{"tar", "-cf", out + "/a.tar", "/flash/t.txt"}, ""},
      {{"rm", "-f", "/dev/null"}, ""},
      {{"mv", "/flash/x", "/dev/null"}, ""},
      {{"/flash/bin/cp"}, "/tmp/argv0"},
      {{"fuser", "-k", "/flash"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::commandLine(c.argv));
    // Written anew for each case, since the mv case may take the file away.
    root_.writeFile("/flash/x", "x\n");
    const platform::CommandResult r = platform::runCommand(c.argv);
    // A command may well fail when its target is out of reach, so other exit statuses are
    // accepted; what counts is where files appear.
    EXPECT_NE(r.status, -1) << r.errorNumber;
    if (!c.madeInside.empty()) {
      EXPECT_TRUE(fs::exists(root_.real(c.madeInside)));
    }
    expectSentinelUntouched();
  }
}

TEST_F(Confinement, TheOutputFileStaysInsideTheRoot) {
  // The link itself lies inside the root but points to a file in the sentinel, so following it on
  // the host would create "out" there.
  ASSERT_EQ(symlink((sentinel_ + "/out").c_str(), root_.real("/tmp/link").c_str()), 0);
  for (const std::string& file :
       std::vector<std::string>{"/tmp/link", "/../" + sentinelName() + "/out", "/tmp/../../out"}) {
    SCOPED_TRACE(file);
    platform::CommandOptions options;
    options.outputFile = file;
    // Whatever the command reports, nothing may land outside the root.
    (void)platform::runCommand({"echo", "hi"}, options);
    expectSentinelUntouched();
  }
  // "/tmp/../../out" climbs past the top and is held there, so the text ends up in the root's own
  // /out.
  EXPECT_EQ(root_.readFile("/out"), "hi\n");
}

TEST_F(Confinement, UnitPathsAreRealInside) {
  platform::CommandOptions capture;
  capture.captureOutput = true;
  const platform::CommandResult r =
      platform::runCommand({"ls", "-d", "/flash/t.txt", "t.txt", "/dev/null"}, capture);
  EXPECT_EQ(r.status, 0);
  // The listing shows unit paths without the root's host prefix, and the relative t.txt is found
  // because the command starts in /flash, the caller's working directory.
  EXPECT_EQ(r.output, "/dev/null\n/flash/t.txt\nt.txt\n");
  EXPECT_EQ(platform::runCommand({"/flash/bin/cat"}).status, 127);  // no such program in the root
  EXPECT_TRUE(root_.actions().empty());
}

TEST_F(Confinement, TheTimeLimitEndsAConfinedCommand) {
  platform::CommandOptions quick;
  // 0.2 s against a 10 s sleep: the limit has to work through the confinement too, not just for a
  // command run directly.
  quick.timeoutUs = 200000;
  const platform::CommandResult r = platform::runCommand({"sleep", "10"}, quick);
  EXPECT_TRUE(r.timedOut);
}

}  // namespace
