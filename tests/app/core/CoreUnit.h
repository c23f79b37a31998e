// One unit with a running core for an integration test: a fresh unit root, the built
// core started on it, a log collector on 127.0.0.1:7997 that the core logs to, and
// core-link clients of the test. Only inside the test's private network namespace
// (see QN_IN_PRIVATE_NETWORK), where port 7999 and 127.0.0.2 belong to the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/net/QNTudpSocket.h"
#include "support/UnitRoot.h"

namespace qntest {

// True inside the namespaced rerun of a test.
bool insidePrivateNetwork();
// Runs the current test again in `unshare -r -n -i`: its exit status (0 passed).
int rerunInPrivateNetwork();

// Brings the loopback interface of the private network up.
bool bringLoopbackUp();
// Starts a program with its standard output and error in outputFile (when given) and,
// with nullInput, its standard input from the null device; its pid or -1.
pid_t spawn(const std::vector<std::string>& argv, const char* outputFile, bool nullInput = false);
// The child's exit status, polled until the deadline; -1 when it overran (killed).
int waitChild(pid_t pid, std::chrono::milliseconds deadline);

// A started program with its standard output in a file.
class Program {
 public:
  Program(const std::string& path, const std::vector<std::string>& args, const std::string& outputFile);
  ~Program();
  // The exit status within the deadline, or -1 when it still runs (then it is killed).
  int wait(std::chrono::milliseconds deadline);
  bool running();

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// The log lines the core sends to its collector.
class LogCollector {
 public:
  LogCollector();
  // Polls until a line containing text arrives (true) or the deadline passes.
  bool waitFor(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(5));
  // Every line received so far and within a short grace.
  const std::vector<std::string>& drain();
  bool contains(const std::string& text) const;

 private:
  bool receiveOne(int timeoutMs);
  QNTudpSocket socket_;
  std::vector<std::string> lines_;
};

class CoreUnit {
 public:
  static constexpr const char* kVersion = "4.5.6";

  explicit CoreUnit(const std::vector<std::string>& extraArgs = {});
  ~CoreUnit();

  // A client of the given type attached to the core (asserts in the caller's test).
  std::unique_ptr<QNTudpClient> attach(int type);
  // The connect result of a client of that type (0, or the link's code).
  int tryAttach(QNTudpClient& client, int type);
  LogCollector& log() { return log_; }
  UnitRoot& root() { return root_; }
  Program& program() { return *core_; }
  std::string output() const;

 private:
  UnitRoot root_;
  LogCollector log_;
  std::unique_ptr<Program> core_;
};

// The next data message of the client within timeoutMs: its payload bytes, or an
// empty text on time-out.
std::string nextMessage(QNTudpClient& client, int timeoutMs = 2000);
// Whether any data message arrives within timeoutMs.
bool quiet(QNTudpClient& client, int timeoutMs = 200);
std::string u32(uint32_t v);
uint32_t readU32(const std::string& bytes, size_t at = 0);

}  // namespace qntest

#define QN_IN_PRIVATE_NETWORK()                             \
  do {                                                      \
    if (!qntest::insidePrivateNetwork()) {                  \
      ASSERT_EQ(0, qntest::rerunInPrivateNetwork());        \
      return;                                               \
    }                                                       \
  } while (0)
