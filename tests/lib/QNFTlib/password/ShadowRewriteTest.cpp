// Locking the root login in the shadow file of a unit root: the rewritten file, its
// mode and owner, pwck's verdict, the failure paths, and (under strace) that the
// machine's own shadow file and lock are never touched.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/password/QNFpassword.h"
#include "QNFTlib/password/QNTpasswordErrors.h"
#include "platform/board/Board.h"
#include "platform/shadow/ShadowDatabase.h"
#include "support/UnitRoot.h"

namespace {

const char kPasswd[] =
    "root:x:0:0:root:/root:/bin/sh\n"
    "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
    "sshd:x:100:65534::/run/sshd:/usr/sbin/nologin\n"
    "operator:x:1000:1000:Operator,,,:/home/operator:/bin/sh\n";

const char kShadow[] =
    "root:$6$Qx7Lw2Ah$Zm0k5uCjM9ePpQYzFZl3OaK9pB6y0Ld9lq3mQ1y8r4s7Qm2KpZp0u1n1k8G5b3."
    "yR1Y9zN1Yb9sYkQ8d2Kc1h0:19700:0:99999:7:::\n"
    "daemon:*:19700:0:99999:7:::\n"
    "sshd:!:19700::::::\n"
    "operator:$1$abcdefgh$K6XbDJnS5uLqJk0bYTj0a.:19701:0:99999:7:30:20000:\n";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ShadowRewrite : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.writeFile("/etc/passwd", kPasswd);
    root_.writeFile("/etc/shadow", kShadow);
    ASSERT_EQ(chmod(root_.real("/etc/shadow").c_str(), 0640), 0);
    ASSERT_EQ(chown(root_.real("/etc/shadow").c_str(), 0, 42), 0);
  }
  bool exists(const char* unitPath) const {
    return access(root_.real(unitPath).c_str(), F_OK) == 0;
  }

  qntest::UnitRoot root_;
};

TEST_F(ShadowRewrite, RootLoginLockedEveryOtherLineKept) {
  ASSERT_EQ(setShadowPassword("root", nullptr), 0);
  const std::vector<std::string> before = linesOf(kShadow);
  const std::vector<std::string> after = linesOf(root_.readFile("/etc/shadow"));
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], "root:*:19700:0:99999:7:::");
  for (size_t i = 1; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
  struct stat st {};
  ASSERT_EQ(stat(root_.real("/etc/shadow").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 42u);
  EXPECT_FALSE(exists("/etc/shadow_mod"));

  // pwck accepts copies of the rewritten files (read-only, no lock on the machine's).
  const std::string dir = root_.path() + "/pwck";
  mkdir(dir.c_str(), 0700);
  std::ofstream(dir + "/passwd") << kPasswd;
  std::ofstream(dir + "/shadow") << root_.readFile("/etc/shadow");
  int status = -1;
  const std::string out = qntest::commandOutput(
      {"pwck", "-r", "-q", dir + "/passwd", dir + "/shadow"}, &status, {}, true);
  EXPECT_EQ(status, 0) << out;
}

TEST_F(ShadowRewrite, NewPasswordIsAnMd5CryptHashThatChecks) {
  ASSERT_EQ(setShadowPassword("operator", "neu"), 0);
  const std::vector<std::string> after = linesOf(root_.readFile("/etc/shadow"));
  ASSERT_EQ(after.size(), 4u);
  const std::string& line = after[3];
  ASSERT_EQ(line.rfind("operator:$1$", 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - std::string(":19701:0:99999:7:30:20000:").size()),
            ":19701:0:99999:7:30:20000:");
  EXPECT_EQ(checkPasswordEntry("operator", "neu", line.c_str()), 0);
  EXPECT_EQ(checkPasswordEntry("operator", "alt", line.c_str()), -1);
}

TEST_F(ShadowRewrite, FailuresLeaveTheShadowFileAsItWas) {
  EXPECT_EQ(setShadowPassword("nobody", nullptr), QNNpasswordError::kUnknownUser);
  EXPECT_EQ(writeShadowEntry("nobody", "*"), QNNpasswordError::kUnknownUser);
  EXPECT_EQ(setShadowPassword("", nullptr), QNNpasswordError::kNoUser);
  EXPECT_EQ(setShadowPassword(nullptr, nullptr), QNNpasswordError::kNoUser);
  EXPECT_EQ(root_.readFile("/etc/shadow"), kShadow);
  EXPECT_FALSE(exists("/etc/shadow_mod"));

  // The temporary file cannot be created: a folder sits in its place.
  ASSERT_EQ(mkdir(root_.real("/etc/shadow_mod").c_str(), 0700), 0);
  EXPECT_EQ(writeShadowEntry("root", "*"), QNNpasswordError::kCannotCreate);
  EXPECT_EQ(root_.readFile("/etc/shadow"), kShadow);
  rmdir(root_.real("/etc/shadow_mod").c_str());

  // A stale temporary file (here a link to a file outside) is replaced, never followed.
  const std::string outside = root_.path() + "/outside";
  std::ofstream(outside) << "keep\n";
  ASSERT_EQ(symlink(outside.c_str(), root_.real("/etc/shadow_mod").c_str()), 0);
  EXPECT_EQ(writeShadowEntry("root", "*"), 0);
  EXPECT_EQ(root_.readFile("/outside"), "keep\n");
  EXPECT_EQ(linesOf(root_.readFile("/etc/shadow"))[0], "root:*:19700:0:99999:7:::");
}

TEST_F(ShadowRewrite, TheLockIsHeldDuringTheRewriteOnly) {
  platform::ShadowDatabase& db = platform::shadowDatabase();
  ASSERT_EQ(db.lock(), 0);
  EXPECT_EQ(db.lock(), -1);  // already held by this object
  EXPECT_EQ(db.unlock(), 0);
  EXPECT_TRUE(exists("/etc/.pwd.lock"));
  EXPECT_EQ(setShadowPassword("root", nullptr), 0);
  EXPECT_EQ(db.lock(), 0);  // released again
  db.unlock();
}

TEST(ShadowDatabase, RefusesAUnitRootThatIsTheMachinesRoot) {
  qntest::UnitRoot root;
  // The simulated board ends the process before anything can reach the machine's shadow
  // file through a root of "/".
  EXPECT_EXIT(
      {
        platform::setUnitRoot("/");
        platform::ShadowDatabase& db = platform::shadowDatabase();
        (void)db.lock();
        (void)writeShadowEntry("root", "*");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(78), "the machine's own /");
}

// Runs the rewrite tests of this program again under strace and reads every path they
// opened, locked or renamed.
TEST(ShadowDatabase, NeverTouchesTheMachinesShadowFile) {
  if (!qntest::straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  qntest::UnitRoot root;
  const std::string log = root.path() + "/strace.log";
  EXPECT_EQ(qntest::rerunUnderStrace(
                "ShadowRewrite.*:ShadowDatabase.RefusesAUnitRootThatIsTheMachinesRoot",
                "%file,%desc", log),
            0);
  std::ifstream in(log);
  int lines = 0;
  bool sawRootShadow = false;
  for (std::string line; std::getline(in, line); ++lines) {
    sawRootShadow = sawRootShadow || line.find("/etc/shadow_mod\"") != std::string::npos;
    for (const char* path : {"\"/etc/shadow\"", "\"/etc/shadow_mod\"", "\"/etc/.pwd.lock\"",
                             "\"/etc/shadow-\"", "\"/etc/\""}) {
      EXPECT_EQ(line.find(path), std::string::npos) << line;
    }
  }
  EXPECT_GT(lines, 100);
  EXPECT_TRUE(sawRootShadow);  // the rewrites did run, inside their unit roots
}

}  // namespace
