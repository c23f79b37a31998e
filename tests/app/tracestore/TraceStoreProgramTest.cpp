// The built log server in a private network: a second instance, the daemon start, the
// idle foreground server with its input at the end, and the console keys under a
// pseudo-terminal. Serving itself is the log link's (tests/app/common/tracelog).
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/CoreUnit.h"
#include "support/HeldPort.h"
#include "support/LogServerPeer.h"
#include "support/UnitRoot.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;

const std::string kProgram = qntest::programPath("tracestore");

// The children of this process (the daemon is reparented here as to a subreaper).
std::vector<pid_t> children() {
  // Linux lists children by the thread that started them, so the file of each thread has to be
  // read. If the folder cannot be opened the list stays empty.
  std::vector<pid_t> pids;
  const std::string task = "/proc/self/task";
  DIR* dir = opendir(task.c_str());
  while (dirent* e = dir ? readdir(dir) : nullptr) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(task + "/" + e->d_name + "/children");
    pid_t pid = 0;
    while (in >> pid) pids.push_back(pid);
  }
  if (dir != nullptr) closedir(dir);
  return pids;
}

TEST(TraceStoreProgram, ASecondInstanceCannotStart) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  // A new network namespace starts with its loopback down, so it is brought up before a server is
  // started in it.
  qntest::bringLoopbackUp();
  const std::string first = root.real("/var/log/first.out");
  qntest::Program server(kProgram, {"-v", "1"}, first);
  ASSERT_TRUE(qntest::waitForText(first, "Initialize server with verbosity: 1\n"));
  // The second instance may start only once the first holds the port. Otherwise the two would race
  // and the wrong one could be refused.
  ASSERT_TRUE(qntest::waitForLogPort());
  const std::string second = root.real("/var/log/second.out");
  qntest::Program again(kProgram, {}, second);
  EXPECT_EQ(1, again.wait(10s));
  EXPECT_EQ("Cannot initialize server - already running?\n", qntest::readAll(second));
  EXPECT_TRUE(server.running());
}

TEST(TraceStoreProgram, ADaemonStartReturnsAtOnceWhileTheChildServes) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::bringLoopbackUp();
  // The starter exits and leaves the daemon without a parent. As a subreaper this process inherits
  // it, so children() can find it and waitpid() can collect it. This has to be set before the
  // starter ends.
  ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
  const std::string out = root.real("/var/log/daemon.out");
  const auto start = std::chrono::steady_clock::now();
  const pid_t starter = qntest::spawn({kProgram, "-d", "-v", "1"}, out.c_str(), true);
  EXPECT_EQ(0, qntest::waitChild(starter, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  ASSERT_TRUE(qntest::waitForLogPort());
  const std::vector<pid_t> daemon = children();
  // The starter was already collected by waitChild, so the one child left is the daemon. The check
  // is an ASSERT because daemon[0] is used next.
  ASSERT_EQ(1u, daemon.size());
  // The daemon watches no keys: its input at the end does not stop it.
  EXPECT_EQ(0, kill(daemon[0], 0));
  kill(daemon[0], SIGTERM);
  int status = 0;
  EXPECT_EQ(daemon[0], waitpid(daemon[0], &status, 0));
  EXPECT_NE(std::string::npos, qntest::readAll(out).find("Starting event loop ...\n"));
}

TEST(TraceStoreProgram, TheForegroundServerWithItsInputAtTheEndStaysIdle) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::bringLoopbackUp();
  const std::string out = root.real("/var/log/tracestore.out");
  // spawn's null input: the end of input at the first read.
  const pid_t pid = qntest::spawn({kProgram}, out.c_str(), true);
  ASSERT_TRUE(qntest::waitForLogPort());
  // Processor time used so far, in clock ticks. The program name in the stat line stands in
  // parentheses and may hold spaces, so reading starts behind the last ')'. Skipping two
  // characters lands on field 3, the state; fields 14 and 15 are the user and system time.
  auto ticks = [&] {
    const std::string stat = qntest::readAll("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long sum = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
      if (i == 14 || i == 15) sum += std::stol(field);
    return sum;
  };
  const long before = ticks();
  std::this_thread::sleep_for(1s);  // measuring a second of idle time
  // A loop spinning on the end of input would use most of the second, about 100 ticks at the usual
  // 100 a second. Five ticks leave room for ordinary wake-ups.
  EXPECT_LE(ticks() - before, 5) << "busy with its input at the end";
  EXPECT_EQ(0, kill(pid, 0));
  kill(pid, SIGTERM);
  (void)qntest::waitChild(pid, 5s);
}

// Under a pseudo-terminal: "v" steps the level, "x" ends with the terminal as before.
TEST(TraceStoreProgram, TheConsoleKeysStepTheLevelAndEndTheServer) {
  QN_IN_PRIVATE_NETWORK();
  qntest::UnitRoot root;
  qntest::bringLoopbackUp();
  // The server starts at level 3, so the first "v" wraps to 0 and the next two give 1 and 2.
  // read_until searches the whole output so far, which works because the awaited texts differ. The
  // terminal settings are printed before and after the run and must be equal, so a server that
  // left the terminal changed fails. Carriage returns are removed because the terminal adds them
  // to line ends.
  const std::string script = R"(
import os, pty, select, sys, time, subprocess
program = sys.argv[1]
pid, fd = pty.fork()
if pid == 0:
    os.execv('/bin/sh', ['sh', '-c', 'stty -a; echo BEFORE-END; "$0" -v 3; echo STATUS $?; stty -a; echo AFTER-END', program])
out = b''
def read_until(text, limit=10):
    global out
    end = time.time() + limit
    while text not in out and time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.2)
        if r:
            try:
                out += os.read(fd, 4096)
            except OSError:
                break
    return text in out
assert read_until(b'Starting event loop ...'), out
for want in (b'Changing verbose level to 0', b'Changing verbose level to 1', b'Changing verbose level to 2'):
    os.write(fd, b'v')
    assert read_until(want), (want, out)
os.write(fd, b'x')
assert read_until(b'AFTER-END'), out
os.waitpid(pid, 0)
text = out.decode(errors='replace').replace('\r', '')
before = text.split('BEFORE-END')[0].strip()
after = text.split('STATUS')[1].split('\n', 1)[1].split('AFTER-END')[0].strip()
assert 'Initialize server with verbosity: 3' in text, text
assert 'Terminating server \n' in text, text
assert 'STATUS 0' in text, text
assert before == after, (before, after)
print('ok')
)";
  const std::string file = root.real("/var/log/keys.py");
  root.writeFile("/var/log/keys.py", script);
  const std::string out = root.real("/var/log/keys.out");
  const pid_t pid = qntest::spawn({"python3", file, kProgram}, out.c_str(), true);
  // The script has five waits of up to 10 seconds, 50 in all, so its own assertion, which prints
  // the output, comes before this limit.
  EXPECT_EQ(0, qntest::waitChild(pid, 60s)) << qntest::readAll(out);
  EXPECT_NE(std::string::npos, qntest::readAll(out).find("ok\n")) << qntest::readAll(out);
}

}  // namespace
