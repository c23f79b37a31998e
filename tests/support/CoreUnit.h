// One unit with a running core for an integration test: a fresh unit root, the built
// core started on it, a log collector on 127.0.0.1:7997 that the core logs to, and
// core-link clients of the test. Only inside the test's private network namespace
// (see QN_IN_PRIVATE_NETWORK), where port 7999 and 127.0.0.2 belong to the test.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/net/QNTudpSocket.h"
#include "support/UnitRoot.h"

namespace qntest {

// A built program of the unit (build/bin/<name>).
std::string programPath(const std::string& name);

// True inside the namespaced rerun of a test.
bool insidePrivateNetwork();
// Runs the current test again in `unshare -r -n -i`: its exit status (0 passed).
int rerunInPrivateNetwork();
// The same for a test that runs longer than the usual two minutes.
int rerunInPrivateNetwork(std::chrono::seconds deadline);
// Runs a program (argv) in `unshare -r -n -i`, marked as inside the private network: its
// exit status, -1 when it could not run or overran the deadline.
int runInPrivateNetwork(const std::vector<std::string>& argv, std::chrono::seconds deadline);
// The same for the calling program itself with its arguments (a benchmark driver).
int runSelfInPrivateNetwork(int argc, char** argv, std::chrono::seconds deadline);
// Brings up the private network's loopback interface (a CoreUnit does it itself).
bool bringLoopbackUp();

// Brings the loopback interface of the private network up.
bool bringLoopbackUp();
// Starts a program with its standard output and error in outputFile (when given) and,
// with nullInput, its standard input from the null device; its pid or -1.
// workDir: the child's working directory (null or empty: the test's own).
pid_t spawn(const std::vector<std::string>& argv, const char* outputFile, bool nullInput = false,
            const char* workDir = nullptr);
// The child's exit status, polled until the deadline; -1 when it overran (killed) or
// pid is no child id (never "any child").
int waitChild(pid_t pid, std::chrono::milliseconds deadline);
// Starts this test program again under strace with the tracer's arguments (the program
// and its own arguments follow them), output as spawn's. The sanitizers' leak checker
// traces the process itself, which it cannot under strace: the traced run goes without it.
pid_t spawnSelfUnderStrace(const std::vector<std::string>& straceArgs,
                           const std::vector<std::string>& selfArgs, const char* outputFile);
// The calls a safety trace records for scripts/check-syscalls.py (strace's trace=): those
// that could change the machine and those that tell which tasks run in private
// namespaces; with files, also those that open, create, rename or remove files and send
// signals (tests/scenarios/tools/check_tools_trace.py reads them).
std::string safetyTraceCalls(bool files = false);
// Runs a checker of such a trace, a python3 script given by its path in the source tree
// (scripts/check-syscalls.py, tests/scenarios/tools/check_tools_trace.py), with its
// arguments (the log among them): what it found (its output and errors); its exit status
// in status (0: nothing found).
std::string checkTrace(const std::string& script, const std::vector<std::string>& arguments,
                       int* status);

// Connects the client as that type to the core on 127.0.0.1:7999 of the calling thread's
// network, retrying while the hub does not answer yet (5 s): 0, or the link's code.
int attachWithRetry(QNTudpClient& client, int type);

// A started program with its standard output in a file.
class Program {
 public:
  // workDir: the program's working directory (empty: the test's own).
  Program(const std::string& path, const std::vector<std::string>& args,
          const std::string& outputFile, const std::string& workDir = {});
  ~Program();
  // The exit status within the deadline, or -1 when it still runs (then it is killed).
  int wait(std::chrono::milliseconds deadline);
  bool running();
  // Sends the signal to the program: false when it has ended.
  bool signal(int signalNumber);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// The log lines the core sends to its collector.
class LogCollector {
 public:
  // listen false: the port stays free for a real collector, and nothing is received.
  explicit LogCollector(bool listen = true);
  // Polls until a line containing text arrives (true) or the deadline passes.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // Every line received so far and within a short grace.
  const std::vector<std::string>& drain();
  bool contains(const std::string& text) const;
  // Forgets the lines received so far.
  void clear() { lines_.clear(); }
  // Obeys the dump command from now on, as the unit's collector does: a line holding
  // "Special-dump-to-compressed-file-remote-command: " and a unit path has the lines
  // received before it written gzip-compressed to that path with ".gz" appended, under
  // the root (a real path).
  void writeDumpsUnder(const std::string& root) { dumpRoot_ = root; }

 private:
  bool receiveOne(int timeoutMs);
  void dump(const std::string& line);
  QNTudpSocket socket_;
  std::vector<std::string> lines_;
  std::string dumpRoot_;
};

class CoreUnit {
 public:
  static constexpr const char* kVersion = "4.5.6";

  // Where the core's program comes from: the build folder, or a unit root laid out as
  // the unit's flash with the core installed and started from the software folder
  // (scripts/unit-layout.sh), as the run command starts it.
  enum class Start { fromBuild, installed };
  // Whether the unit holds 127.0.0.1:7997 with its own LogCollector, or leaves the port
  // to the test's real collector (log() then receives nothing).
  enum class LogPort { hold, leave };

  explicit CoreUnit(const std::vector<std::string>& extraArgs = {}, Start start = Start::fromBuild,
                    LogPort logPort = LogPort::hold);
  ~CoreUnit();

  // A client of the given type attached to the core (asserts in the caller's test).
  std::unique_ptr<QNTudpClient> attach(int type);
  // Kills the core with SIGKILL and starts a new one on the same unit root.
  void restartCore();
  // The connect result of a client of that type (0, or the link's code).
  int tryAttach(QNTudpClient& client, int type);
  LogCollector& log() { return log_; }
  UnitRoot& root() { return root_; }
  Program& program() { return *core_; }
  std::string output() const;

 private:
  UnitRoot root_;
  LogPort logPort_;
  LogCollector log_;
  void startCore();

  std::vector<std::string> extraArgs_;
  Start start_;
  std::unique_ptr<Program> core_;
};

// A client end written from the datagram format, by default a shell on 127.0.0.2 (which
// is not the local host inside the namespace); it never answers keep-alives.
class RemoteShell {
 public:
  static constexpr uint32_t kShellType = 5;

  explicit RemoteShell(uint32_t address = 0x7F000002, uint32_t type = kShellType);
  // Whether the hub answered with a slot (false on its refusal or no answer).
  bool connect();
  void sendPacket(uint8_t type, const std::string& payload, uint8_t slot);
  // A data message for the hub, through the slot the connect gave.
  void sendData(const std::string& payload);
  // The reply to one message for the hub, after whatever arrived before it.
  std::string ask(const std::string& payload);
  // No message arrives within timeoutMs.
  bool silent(int timeoutMs);
  // Waits for a packet of that header type (keep-alive, server closed, ...), skipping others.
  bool waitPacket(uint8_t type, int timeoutMs);

 private:
  bool receive(std::string& payload, int timeoutMs = 2000);

  QNTudpSocket socket_;
  uint32_t type_;
  uint32_t sequence_ = 0;
  uint8_t slot_ = 0;
};

// The next data message of the client within timeoutMs: its payload bytes, or an
// empty text on time-out.
std::string nextMessage(QNTudpClient& client, int timeoutMs = 2000);
// Whether any data message arrives within timeoutMs.
bool quiet(QNTudpClient& client, int timeoutMs = 200);
std::string u32(uint32_t v);
uint32_t readU32(const std::string& bytes, size_t at = 0);

}  // namespace qntest

#define QN_IN_PRIVATE_NETWORK()                      \
  do {                                               \
    if (!qntest::insidePrivateNetwork()) {           \
      ASSERT_EQ(0, qntest::rerunInPrivateNetwork()); \
      return;                                        \
    }                                                \
  } while (0)
