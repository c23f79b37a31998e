// Requests per second, MB/s and server CPU time per MB of a small response and of a
// 10 MB file at 1 and at 50 concurrent clients, served by the library's HTTP server on
// its select loop and by nginx (one worker, sendfile on) from the same files. Both are
// loaded by the same tool (wrk; each response closes its connection, as HTTP/1.0
// without keep-alive does) in interleaved rounds and summed up side by side. nginx is
// skipped with a message when it is not installed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNFTlib/http/QNThttpRfile.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "bench/support/LoadRun.h"
#include "bench/support/SideBySide.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"
#include "tests/lib/QNFTlib/http/ServerThread.h"

namespace {

constexpr const char* kSmallBody = "hello from the unit\n";
constexpr int kBigMegabytes = 10;
constexpr int kRounds = 5;
constexpr int kSecondsPerRound = 3;

// One directory for both servers' files and nginx's configuration, removed at exit.
struct Workspace {
  Workspace() {
    char name[] = "/tmp/bench-http-XXXXXX";
    dir = mkdtemp(name);
    platform::setUnitRoot(dir);
    std::filesystem::create_directories(dir + "/www");
    std::ifstream random("/dev/urandom", std::ios::binary);
    std::ofstream big(dir + "/www/big.bin", std::ios::binary);
    std::vector<char> block(1 << 20);
    for (int i = 0; i < kBigMegabytes; ++i) {
      random.read(block.data(), static_cast<std::streamsize>(block.size()));
      big.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    std::ofstream(dir + "/www/small.txt") << kSmallBody;
  }
  ~Workspace() { std::filesystem::remove_all(dir); }
  std::string dir;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

class Server {
 public:
  virtual ~Server() = default;
  virtual uint16_t port() const = 0;
  virtual double cpuSeconds() const = 0;
};

// The library's server: the small text from memory, the big file streamed.
class OwnServer : public Server {
 public:
  OwnServer() {
    const std::string big = workspace().dir + "/www/big.bin";
    thread_ = std::make_unique<httptest::ServerThread>([big](httptest::LoopbackServer& server) {
      server.setIdleTimeout(0);
      server.respond = [big](QNThttpRequest& request) -> QNThttpResponse* {
        if (std::string(request.url()) == "/big.bin") return new QNThttpRfile(big.c_str(), nullptr);
        auto* text = new QNThttpRstring();
        *text << kSmallBody;
        text->setHeader(0, 2);
        return text;
      };
    });
  }
  uint16_t port() const override { return thread_->port(); }
  // The load tool runs in a child process, so the process's own time is the server's.
  double cpuSeconds() const override { return loadrun::ownCpuSeconds(); }

 private:
  std::unique_ptr<httptest::ServerThread> thread_;
};

class Nginx : public Server {
 public:
  Nginx() : nginx_(workspace().dir, workspace().dir + "/www", httptest::freePort(), "/small.txt") {}
  bool running() const { return nginx_.running(); }
  uint16_t port() const override { return nginx_.port(); }
  double cpuSeconds() const override { return loadrun::processCpuSeconds(nginx_.pid()); }

 private:
  loadrun::Nginx nginx_;
};

// Loads the server with wrk for one round and reports its figures.
void measure(benchmark::State& state, const Server& server, const std::string& path,
             int connections) {
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + path;
  const double cpuBefore = server.cpuSeconds();
  const loadrun::WrkRound round = loadrun::wrk(url, connections, kSecondsPerRound);
  const double cpu = server.cpuSeconds() - cpuBefore;
  if (!round.ok) {
    state.SkipWithError(round.error.c_str());
    return;
  }
  state.counters["requests/s"] = round.requestsPerSecond;
  state.counters["MB/s"] = round.megabytesPerSecond;
  state.counters["CPU ms/MB"] = cpu * 1000 / (round.megabytesPerSecond * kSecondsPerRound);
  state.counters["CPU us/request"] = cpu * 1e6 / round.requests;
}

void serve(benchmark::State& state, bool nginx, const std::string& path, int connections) {
  if (!loadrun::installed("wrk")) {
    state.SkipWithError("wrk is not installed");
    return;
  }
  std::unique_ptr<Server> server;
  if (nginx) {
    if (!loadrun::Nginx::available()) {
      state.SkipWithError("nginx is not installed: no comparison");
      return;
    }
    auto other = std::make_unique<Nginx>();
    if (!other->running()) {
      state.SkipWithError("nginx did not start");
      return;
    }
    server = std::move(other);
  } else {
    server = std::make_unique<OwnServer>();
  }
  for (auto _ : state) measure(state, *server, path, connections);
}

const bool registered = [] {
  workspace();
  for (int connections : {1, 50}) {
    for (const char* path : {"/small.txt", "/big.bin"}) {
      const std::string name =
          std::string(path[1] == 's' ? "small" : "10MB") + "/c" + std::to_string(connections);
      sidebyside::registerPair(
          name, "own", [=](benchmark::State& s) { serve(s, false, path, connections); }, "nginx",
          [=](benchmark::State& s) { serve(s, true, path, connections); })
          .both([](auto* b) { b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime(); })
          .countersOnly();
    }
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return sidebyside::runMain(argc, argv, kRounds); }
