// The test command's check of the suite's system calls (scripts/check-syscalls.py),
// fed strace logs written here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/UnitRoot.h"

namespace {

// The check's findings (the lines it prints after its heading) and its exit status.
std::vector<std::string> findings(const qntest::UnitRoot& root, const std::string& log,
                                  int& status) {
  // Each case writes its log to the same path, so the cases have to run one after another.
  root.writeFile("/tmp/syscalls.log", log);
  // The shell is there for 2>&1, which puts the script's error output into the captured text. The
  // script and the log arrive as $0 and $1 instead of being pasted into the command, so their
  // paths need no quoting of their own.
  const std::string out = qntest::commandOutput(
      {"sh", "-c", "python3 \"$0\" \"$1\" 2>&1", QN_SOURCE_DIR "/scripts/check-syscalls.py",
       root.real("/tmp/syscalls.log")},
      &status);
  std::vector<std::string> lines;
  // Starts at the newline that ends the heading. Output without a newline gives no findings, which
  // is why the caller checks the status too.
  size_t pos = out.find('\n');
  while (pos != std::string::npos && pos + 1 < out.size()) {
    const size_t end = out.find('\n', pos + 1);
    // Skips the newline and the two characters of indent before a finding, which each line is
    // expected to have. With "H\n  10 x\n", pos is 1 and end is 8, so substr(4, 4) gives "10 x".
    // If the last line has no newline, end is npos, the huge length is cut at the end of the text,
    // and the loop stops.
    lines.push_back(out.substr(pos + 3, end - pos - 3));
    pos = end;
  }
  return lines;
}

TEST(SyscallCheck, OnlyListedCallsOutsidePrivateNamespacesAreFindings) {
  qntest::UnitRoot root;
  // `name` only labels a failure, and `hits` holds the findings in the order of the log, without
  // their indent.
  struct Case {
    const char* name;
    std::string log;
    std::vector<std::string> hits;
  };
  // The number at the start of a log line is the process, and what it may do depends on the
  // namespaces it made or inherited. CLONE_NEWNET excuses interface calls and CLONE_NEWNS excuses
  // mounts, but rereading partitions is a finding in either. A failed unshare excuses nothing.
  // After setns into another network, the process stays excused only if it had also made its own
  // user namespace. In the bubblewrap log the clone returns 2, yet the child's lines carry 12, the
  // number in the trailing comment.
  const Case cases[] = {
      {"nothing but exits and a lost tracee",
       "10 +++ exited with 0 +++\n10 ?\?\?( <detached ...>\n",
       {}},
      {"the clock",
       "10 settimeofday({tv_sec=1}, NULL) = 0\n",
       {"10 settimeofday({tv_sec=1}, NULL) = 0"}},
      {"reading the clock's state", "10 adjtimex({modes=0, offset=0}) = 0 (TIME_OK)\n", {}},
      {"a module",
       "10 finit_module(3, \"\", 0) = -1 EPERM\n",
       {"10 finit_module(3, \"\", 0) = -1 EPERM"}},
      {"an interface on the machine",
       "10 ioctl(5, SIOCSIFMTU, {ifr_name=\"eth0\"}) = 0\n",
       {"10 ioctl(5, SIOCSIFMTU, {ifr_name=\"eth0\"}) = 0"}},
      {"an ioctl that only reads",
       "10 ioctl(1, TCGETS, 0x7f) = -1 ENOTTY\n10 ioctl(5, SIOCGIFINDEX, {}) = 0\n",
       {}},
      {"interfaces in a private network",
       "10 unshare(CLONE_NEWUSER|CLONE_NEWNET) = 0\n10 ioctl(5, SIOCSIFFLAGS, {ifr_name=\"lo\"}) = "
       "0\n"
       "10 clone(child_stack=NULL, flags=SIGCHLD <unfinished ...>\n10 <... clone resumed>, "
       "child_tidptr=0x1) = 11\n"
       "11 ioctl(5, SIOCSIFADDR, {ifr_name=\"v0\"}) = 0\n",
       {}},
      {"a private network left again",
       "10 unshare(CLONE_NEWNET) = 0\n10 setns(3, CLONE_NEWNET) = 0\n10 ioctl(5, SIOCSIFFLAGS, {}) "
       "= 0\n",
       {"10 ioctl(5, SIOCSIFFLAGS, {}) = 0"}},
      {"another private network entered from a user namespace of its own",
       "10 unshare(CLONE_NEWUSER|CLONE_NEWNET|CLONE_NEWIPC) = 0\n10 setns(3, CLONE_NEWNET) = 0\n"
       "10 ioctl(5, SIOCSIFFLAGS, {ifr_name=\"lo\"}) = 0\n",
       {}},
      {"a failed unshare",
       "10 unshare(CLONE_NEWNET) = -1 EPERM\n10 ioctl(5, SIOCSIFFLAGS, {}) = 0\n",
       {"10 ioctl(5, SIOCSIFFLAGS, {}) = 0"}},
      {"partitions, even in a private network",
       "10 unshare(CLONE_NEWNET|CLONE_NEWNS) = 0\n10 ioctl(7, BLKRRPART) = 0\n",
       {"10 ioctl(7, BLKRRPART) = 0"}},
      {"bubblewrap's mounts and those of its children in their own pid namespace",
       "10 clone(child_stack=NULL, flags=CLONE_NEWNS|CLONE_NEWPID|SIGCHLD) = 11\n"
       "11 mount(NULL, \"/\", NULL, MS_REC|MS_SLAVE, NULL) = 0\n11 pivot_root(\"/tmp\", "
       "\"oldroot\") = 0\n"
       "11 clone(child_stack=NULL, flags=SIGCHLD) = 2 /* 12 in strace's PID NS */\n12 "
       "umount2(\".\", MNT_DETACH) = 0\n",
       {}},
      {"a mount on the machine",
       "10 mount(\"/dev/sda2\", \"/flash\", NULL, 0, NULL) = -1 EPERM\n",
       {"10 mount(\"/dev/sda2\", \"/flash\", NULL, 0, NULL) = -1 EPERM"}},
      {"a reused process number starts on the machine",
       "10 clone(child_stack=NULL, flags=CLONE_NEWNS|SIGCHLD) = 11\n11 +++ exited with 0 +++\n"
       "10 clone(child_stack=NULL, flags=SIGCHLD) = 20\n20 clone3({flags=CLONE_VM, "
       "exit_signal=SIGCHLD}, 88) = 11\n"
       "11 chroot(\"/x\") = 0\n",
       {"11 chroot(\"/x\") = 0"}},
      {"a child's calls logged before the clone that made it returned",
       "10 clone(child_stack=NULL, flags=CLONE_NEWNS|SIGCHLD <unfinished ...>\n"
       "11 mount(NULL, \"/\", NULL, MS_REC|MS_SLAVE, NULL) = 0\n"
       "11 clone(child_stack=NULL, flags=SIGCHLD) = 12\n12 chroot(\"/x\") = 0\n"
       "10 <... clone resumed>, child_tidptr=0x1) = 11\n",
       {}},
      {"a task never seen created is the machine's",
       "10 clone(child_stack=NULL, flags=CLONE_NEWNS|SIGCHLD) = 11\n30 mount(\"/dev/sda2\", "
       "\"/flash\", NULL, 0, NULL) = 0\n",
       {"30 mount(\"/dev/sda2\", \"/flash\", NULL, 0, NULL) = 0"}},
      {"a resumed call prints both halves",
       "10 reboot(LINUX_REBOOT_MAGIC1 <unfinished ...>\n10 <... reboot resumed>) = 0\n",
       {"10 reboot(LINUX_REBOOT_MAGIC1 <unfinished ...> ... 10 <... reboot resumed>) = 0"}},
  };
  for (const Case& c : cases) {
    // The expectations below don't end the loop, so this tells which case a failure belongs to.
    SCOPED_TRACE(c.name);
    int status = -1;
    // Compares the whole list, so an extra, missing or reordered finding fails. The call also
    // fills `status`, so it must come before the next check.
    EXPECT_EQ(findings(root, c.log, status), c.hits);
    EXPECT_EQ(status, c.hits.empty() ? 0 : 1);
  }
}

}  // namespace
