// The tools' scenarios on the run command's unit under `strace -f`: none of the calls that
// could change the machine (scripts/check-syscalls.py), no file written outside the unit
// roots and the build tree, and no signal to a process outside the run
// (tests/scenarios/tools/check_tools_trace.py).
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/UnitRoot.h"

namespace qntest {
namespace {

TEST(ToolsSafety, TheRunMakesNoCallThatCouldChangeTheMachineNorWritesOrSignalsOutside) {
  if (tracedItself()) GTEST_SKIP() << "the suite's own tracer checks every test";
  UnitRoot scratch;
  const std::string log = scratch.real("/tmp/strace.log");
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string calls =
      "reboot,iopl,ioperm,settimeofday,clock_settime,clock_adjtime,adjtimex,sethostname,"
      "swapon,swapoff,kexec_load,kexec_file_load,init_module,finit_module,delete_module,"
      "mount,umount2,fsmount,move_mount,mount_setattr,open_tree,pivot_root,chroot,ioctl,"
      "clone,clone3,fork,vfork,unshare,setns,kill,tkill,tgkill,open,openat,creat,rename,"
      "renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir,truncate,symlink,symlinkat,link,"
      "linkat";
  // The leak checker of a sanitizer build traces the process itself, which it cannot
  // under strace: the traced run goes without it.
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string saved = options != nullptr ? options : "";
  setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("detect_leaks=0").c_str(), 1);
  // With a seccomp filter the traced programs stop only at the calls it records.
  const pid_t pid = spawn({"strace", "-f", "-qq", "--seccomp-bpf", "--pidns-translation", "-e",
                           "trace=" + calls, "-e", "signal=none", "-o", log, self,
                           "--gtest_filter=ToolsRun.StartsThe*:ToolsRun.TheShellsKill*:"
                           "ToolsUpdate.AFull*"},
                          scratch.real("/tmp/scenarios.out").c_str(), true);
  if (options != nullptr)
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(0, waitChild(pid, std::chrono::seconds(280)))
      << scratch.readFile("/tmp/scenarios.out").substr(0, 20000);
  int status = -1;
  const std::string machine =
      commandOutput({"python3", std::string(QN_SOURCE_DIR) + "/scripts/check-syscalls.py", log},
                    &status, {}, true);
  EXPECT_EQ(0, status) << machine;
  const std::string outside = commandOutput(
      {"python3", std::string(QN_SOURCE_DIR) + "/tests/scenarios/tools/check_tools_trace.py", log,
       QN_BINARY_DIR},
      &status, {}, true);
  EXPECT_EQ(0, status) << outside;
}

}  // namespace
}  // namespace qntest
