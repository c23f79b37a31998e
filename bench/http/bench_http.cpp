// Requests per second and MB/s of a small response and of a 10 MB file, served by the
// library's HTTP server on its select loop and by nginx (one worker) from the same
// files, both measured on loopback by the same load tool (ab, HTTP/1.0 without
// keep-alive, which is what the library serves). nginx is skipped with a message when
// it is not installed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNFTlib/http/QNThttpRfile.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "platform/board/Board.h"
#include "platform/command/Command.h"
#include "tests/lib/QNFTlib/http/ServerThread.h"

extern char** environ;

namespace {

constexpr const char* kSmallBody = "hello from the unit\n";
constexpr int kBigMegabytes = 10;

// A tool of the machine as an argument list: its standard output (and error, if asked).
std::string run(const std::vector<std::string>& argv, bool withErrors = false) {
  platform::CommandOptions options;
  options.captureOutput = true;
  options.mergeStderr = withErrors;
  return platform::executeCommand(argv, options).output;
}

bool installed(const char* tool) { return !run({"sh", "-c", "command -v \"$1\"", "sh", tool}).empty(); }

// One directory for both servers' files and nginx's configuration, removed at exit.
struct Workspace {
  Workspace() {
    char name[] = "/tmp/bench-http-XXXXXX";
    dir = mkdtemp(name);
    platform::setUnitRoot(dir);
    std::filesystem::create_directories(dir + "/www");
    platform::CommandOptions toFile;
    toFile.outputFile = "/www/big.bin";
    platform::executeCommand({"head", "-c", std::to_string(kBigMegabytes) + "M", "/dev/urandom"}, toFile);
    std::ofstream(dir + "/www/small.txt") << kSmallBody;
  }
  ~Workspace() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

// The library's server: the small text from memory, the big file streamed.
std::unique_ptr<httptest::ServerThread> startOwnServer() {
  const std::string big = workspace().dir + "/www/big.bin";
  return std::make_unique<httptest::ServerThread>([big](httptest::LoopbackServer& server) {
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

class Nginx {
 public:
  Nginx() {
    const std::string& dir = workspace().dir;
    port_ = httptest::freePort();
    std::ofstream(dir + "/nginx.conf")
        << "daemon off; master_process off; worker_processes 1; user root; pid " << dir << "/nginx.pid;\n"
        << "error_log " << dir << "/error.log;\nevents { worker_connections 1024; }\n"
        << "http { access_log off; sendfile on; keepalive_timeout 0;\n"
        << " client_body_temp_path " << dir << "/b; proxy_temp_path " << dir << "/p; fastcgi_temp_path " << dir
        << "/f; uwsgi_temp_path " << dir << "/u; scgi_temp_path " << dir << "/s;\n"
        << " server { listen 127.0.0.1:" << port_ << "; root " << dir << "/www; } }\n";
    const std::string conf = dir + "/nginx.conf";
    const char* argv[] = {"nginx", "-p", dir.c_str(), "-c", conf.c_str(), nullptr};
    if (posix_spawnp(&pid_, "nginx", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    // Ready once it answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline &&
           run({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                "http://127.0.0.1:" + std::to_string(port_) + "/small.txt"}) != "200")
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~Nginx() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool running() const { return pid_ > 0; }
  uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// Runs ab once and reports its figures; false with a message when the run failed.
bool measure(benchmark::State& state, uint16_t port, const std::string& path, int requests, int concurrency) {
  const std::string out = run({"ab", "-q", "-n", std::to_string(requests), "-c", std::to_string(concurrency),
                               "http://127.0.0.1:" + std::to_string(port) + path},
                              true);
  std::smatch rate;
  std::smatch transfer;
  std::smatch failed;
  if (!std::regex_search(out, rate, std::regex("Requests per second:\\s+([0-9.]+)")) ||
      !std::regex_search(out, transfer, std::regex("Transfer rate:\\s+([0-9.]+)")) ||
      !std::regex_search(out, failed, std::regex("Failed requests:\\s+([0-9]+)")) || failed[1] != "0") {
    state.SkipWithError(("ab failed: " + out).c_str());
    return false;
  }
  state.counters["requests/s"] = std::stod(rate[1]);
  state.counters["MB/s"] = std::stod(transfer[1]) / 1024.0;
  return true;
}

void serve(benchmark::State& state, bool nginx, const std::string& path, int requests, int concurrency) {
  if (!installed("ab")) {
    state.SkipWithError("ab (apache2-utils) is not installed");
    return;
  }
  std::unique_ptr<httptest::ServerThread> own;
  std::unique_ptr<Nginx> other;
  uint16_t port = 0;
  if (nginx) {
    if (!installed("nginx")) {
      state.SkipWithError("nginx is not installed: no comparison");
      return;
    }
    other = std::make_unique<Nginx>();
    if (!other->running()) {
      state.SkipWithError("nginx did not start");
      return;
    }
    port = other->port();
  } else {
    own = startOwnServer();
    port = own->port();
  }
  for (auto _ : state) {
    if (!measure(state, port, path, requests, concurrency)) return;
  }
}

void SmallOwn(benchmark::State& state) { serve(state, false, "/small.txt", 20000, 16); }
void SmallNginx(benchmark::State& state) { serve(state, true, "/small.txt", 20000, 16); }
void BigOwn(benchmark::State& state) { serve(state, false, "/big.bin", 200, 4); }
void BigNginx(benchmark::State& state) { serve(state, true, "/big.bin", 200, 4); }

BENCHMARK(SmallOwn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallNginx)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BigOwn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BigNginx)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
