/*
 * Checks process listing, the reading of /proc entries and kill9 against real child processes.
 * Child starts a program and returns only once /proc shows it running; copySleep supplies a sleep
 * binary at a chosen path, because kill9 decides by where the executable lies. Expected values
 * come from ps, readlink and the wait status, so the code is compared with the system's own view.
 * In tests that use a unit root, it is declared before the children and so outlives them.
 */
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "QNFTlib/process/QNTprocUtil.h"
#include "platform/process/sim/SimProcessControl.h"
#include "support/UnitRoot.h"

namespace {

std::string linkOf(const std::string& path) {
  std::vector<char> buffer(8192);
  // readlink adds no terminating NUL, so the string is built from the returned length. A failure,
  // such as a process that has gone, gives an empty string.
  const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
  return n < 0 ? std::string() : std::string(buffer.data(), static_cast<size_t>(n));
}

// A child running a copy of sleep from the given path; killed and reaped when it goes.
// The first NUL-terminated word of a file such as /proc/<pid>/cmdline.
std::string firstArgument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string first;
  std::getline(in, first, '\0');
  return first;
}

// Owns one running process: the constructor starts it and waits until it is visible, and the
// destructor kills and reaps it. Share it by reference or pointer, since a copy would kill and
// reap the same pid again.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args) {
    // Until the exec takes place, the child's exe link still names this test program; the wait
    // below needs that path to tell the two states apart.
    const std::string self = linkOf("/proc/self/exe");
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      // execv needs a null pointer at the end of the argument list.
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stream buffers that the
      // child inherited from the test.
      _exit(127);
    }
    // The executable link changes early in the exec, the command line only once the new
    // program's arguments are in place: wait for both.
    const std::string proc = "/proc/" + std::to_string(pid_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string now = linkOf(proc + "/exe");
      if (!now.empty() && now != self && firstArgument(proc + "/cmdline") == program) return;
      usleep(2000);
    }
    ADD_FAILURE() << "child did not start " << program;
  }
  ~Child() {
    // After reap the pid is -1, and kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      reap();
    }
  }
  int pid() const { return pid_; }
  // Waits for the child's end: its wait status.
  int reap() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  int pid_ = -1;
};

// A copy of the machine's sleep at path.
std::string copySleep(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::set<int> psPids() {
  // "pid=" prints the column without a heading, so the output holds numbers only.
  std::istringstream in(qntest::shellOutput("ps -e -o pid="));
  std::set<int> pids;
  for (int p; in >> p;) pids.insert(p);
  return pids;
}

TEST(QNTprocUtil, PidListHoldsEveryProcessInAscendingOrder) {
  qntest::UnitRoot root;
  Child a(copySleep(root.real("/tmp/sleeper")), {"30"});
  Child b("/bin/sleep", {"30"});
  const std::set<int> before = psPids();
  QNTvector<int> pids;
  pids.add(-7);  // emptied first
  QNTprocUtil().pidList(pids, true);
  const std::set<int> after = psPids();
  std::set<int> listed;
  for (int i = 0; i < pids.count(); ++i) {
    ASSERT_GT(*pids.at(i), 0);
    if (i > 0) {
      // Strictly ascending order also rules out duplicates.
      ASSERT_LT(*pids.at(i - 1), *pids.at(i));
    }
    listed.insert(*pids.at(i));
  }
  // A process that ps saw before and after the listing ran during it.
  for (int p : before) {
    if (after.count(p) != 0) {
      EXPECT_EQ(listed.count(p), 1u) << p;
    }
  }
  EXPECT_EQ(listed.count(a.pid()), 1u);
  EXPECT_EQ(listed.count(b.pid()), 1u);
  EXPECT_EQ(listed.count(getpid()), 1u);
}

TEST(QNTprocUtil, PidListLeavesASharedTableToItsOtherOwners) {
  QNTvector<int> pids;
  pids.add(1);
  pids.add(2);
  // The copy shares its table with pids, so filling the list must not change the two entries the
  // copy still shows.
  const QNTvector<int> copy = pids;
  QNTprocUtil().pidList(pids, false);
  EXPECT_EQ(copy.count(), 2);
  EXPECT_GT(pids.count(), 0);
}

TEST(QNTprocUtil, ExeLinkReadsLongTargetsWhole) {
  qntest::UnitRoot root;
  // Eleven folders of 39 characters after "/tmp" give 433, well past 256, while each single name
  // stays short enough for the file system.
  std::string deep = "/tmp";
  while (deep.size() < 400) deep += "/a-rather-long-folder-name-for-the-test";
  const std::string longPath = copySleep(root.real(deep + "/sleeper"));
  ASSERT_GT(longPath.size(), 256u);
  Child longChild(longPath, {"30"});
  Child plain("/bin/sleep", {"30"});
  const QNTprocUtil util;
  for (const Child* c : {&longChild, &plain}) {
    const std::string expected =
        qntest::commandOutput({"readlink", "/proc/" + std::to_string(c->pid()) + "/exe"});
    QNTastr target;
    ASSERT_TRUE(util.exeLink(c->pid(), target));
    EXPECT_EQ(std::string(target.text()) + "\n", expected);
  }
}

TEST(QNTprocUtil, StatusAndCommandLineOfAChild) {
  Child c("/bin/sleep", {"31", "2"});
  const QNTprocUtil util;
  QNTastr stat;
  ASSERT_TRUE(util.statLine(c.pid(), stat));
  EXPECT_EQ(std::string(stat.text()).rfind(std::to_string(c.pid()) + " (sleep) ", 0), 0u)
      << stat.text();
  QNTastr cmd;
  ASSERT_TRUE(util.cmdLine(c.pid(), cmd));
  // The arguments are separated by NULs, so the length is compared as well: 11 + 3 + 2 = 16 bytes.
  // The literal is split because "\0" directly followed by "31" would be read as one octal escape.
  EXPECT_EQ(std::string(cmd.text(), static_cast<size_t>(cmd.length())), std::string("/bin/sleep\0"
                                                                                    "31\0"
                                                                                    "2\0",
                                                                                    16));
}

TEST(QNTprocUtil, AProcessThatEndedIsGone) {
  const QNTprocUtil util;
  EXPECT_TRUE(util.exists(getpid()));
  Child c("/bin/sleep", {"30"});
  const int pid = c.pid();
  kill(pid, SIGKILL);
  // Without this the zombie would keep its /proc entry and still seem to exist.
  c.reap();
  EXPECT_FALSE(util.exists(pid));
  QNTastr target("unchanged");
  EXPECT_FALSE(util.exeLink(pid, target));
  // A failed read leaves the caller's string as it was.
  EXPECT_STREQ(target.text(), "unchanged");
  QNTastr text;
  EXPECT_FALSE(util.statLine(pid, text));
  EXPECT_FALSE(util.cmdLine(pid, text));
  EXPECT_STREQ(QNTprocUtil::procPath(-3, "exe").text(), "/proc/-3/exe");
}

TEST(QNTprocUtil, Kill9StopsAProgramOfTheUnit) {
  qntest::UnitRoot root;
  const std::string program = copySleep(root.real("/flash/dovuvez/bin/logger"));
  Child c(program, {"30"});
  const int pid = c.pid();
  EXPECT_EQ(QNTprocUtil().kill9(pid), 0);
  const int status = c.reap();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::vector<std::string> actions = root.actions();
  ASSERT_EQ(actions.size(), 1u);
  // The log shows the resolved path, as the exe link does, so symbolic links in the unit's root
  // must be resolved here too.
  EXPECT_EQ(actions[0],
            "kill 9 " + std::to_string(pid) + " " + std::filesystem::canonical(program).string());
}

TEST(QNTprocUtil, Kill9StopsABuiltProgram) {
  qntest::UnitRoot root;
  // This program lies in the build folder and not under the unit's root; the test's pid in the
  // name keeps parallel runs apart.
  const std::string program =
      copySleep(std::string(QN_BINARY_DIR) + "/bin/qn-test-sleeper-" + std::to_string(getpid()));
  Child c(program, {"30"});
  EXPECT_EQ(QNTprocUtil().kill9(c.pid()), 0);
  const int status = c.reap();
  std::filesystem::remove(program);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(QNTprocUtil, Kill9RefusesAProcessFromElsewhere) {
  qntest::UnitRoot root;
  Child c("/bin/sleep", {"30"});
  // Cleared first, so that an old EPERM cannot make the check pass.
  errno = 0;
  EXPECT_EQ(QNTprocUtil().kill9(c.pid()), -1);
  EXPECT_EQ(errno, EPERM);
  EXPECT_TRUE(QNTprocUtil().exists(c.pid()));
  int status = 0;
  EXPECT_EQ(waitpid(c.pid(), &status, WNOHANG), 0);  // still running
  const std::vector<std::string> actions = root.actions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0], "kill 9 " + std::to_string(c.pid()) + " refused " +
                            linkOf("/proc/" + std::to_string(c.pid()) + "/exe"));

  errno = 0;
  // To the system call, -1 means every process that may be signalled and 0 the caller's own
  // process group, so both must be turned away before they reach it.
  EXPECT_EQ(QNTprocUtil().kill9(-1), -1);  // never "every process"
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(QNTprocUtil().kill9(0), -1);
}

TEST(SimProcessControl, OwnsOnlyExecutablesOfTheUnit) {
  qntest::UnitRoot root;
  const std::string r = std::filesystem::canonical(root.path()).string();
  EXPECT_TRUE(platform::SimProcessControl::ownsExecutable(r + "/flash/dovuvez/bin/core"));
  EXPECT_FALSE(platform::SimProcessControl::ownsExecutable(r));
  // A shared prefix is not enough: the root must be followed by a path separator, or a
  // neighbouring folder such as "-other" would count as the unit's. The root itself is no
  // executable of the unit either.
  EXPECT_FALSE(platform::SimProcessControl::ownsExecutable(r + "-other/bin/core"));
  EXPECT_FALSE(platform::SimProcessControl::ownsExecutable("/usr/bin/logger"));
}

}  // namespace
