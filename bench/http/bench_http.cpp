// Requests per second, MB/s and server CPU time per MB of a small response and of a
// 10 MB file at 1 and at 50 concurrent clients, served by the library's HTTP server on
// its select loop and by nginx (one worker, sendfile on) from the same files. Both are
// loaded by the same tool (wrk; each response closes its connection, as HTTP/1.0
// without keep-alive does) in interleaved rounds and summed up side by side. nginx is
// skipped with a message when it is not installed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNFTlib/http/QNThttpRfile.h"
#include "QNFTlib/http/QNThttpRstring.h"
#include "bench/support/SideBySide.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"
#include "tests/lib/QNFTlib/http/ServerThread.h"

extern char** environ;

namespace {

constexpr const char* kSmallBody = "hello from the unit\n";
constexpr int kBigMegabytes = 10;
constexpr int kRounds = 5;
constexpr int kSecondsPerRound = 3;

// Runs a program (no shell) and returns what it printed on stdout and stderr.
std::string run(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  if (spawned == 0) waitpid(pid, nullptr, 0);
  return text;
}

bool installed(const char* tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/usr/sbin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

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

// CPU seconds of a process so far (user and system), from /proc; -1 when unknown.
double processCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  // Fields 3.. of stat; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ownCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
  double cpuSeconds() const override { return ownCpuSeconds(); }

 private:
  std::unique_ptr<httptest::ServerThread> thread_;
};

class Nginx : public Server {
 public:
  Nginx() {
    const std::string& dir = workspace().dir;
    port_ = httptest::freePort();
    std::ofstream(dir + "/nginx.conf")
        << "daemon off; master_process off; worker_processes 1; user root; pid " << dir
        << "/nginx.pid;\n"
        << "error_log " << dir << "/error.log;\nevents { worker_connections 1024; }\n"
        << "http { access_log off; sendfile on; keepalive_timeout 0;\n"
        << " client_body_temp_path " << dir << "/b; proxy_temp_path " << dir
        << "/p; fastcgi_temp_path " << dir << "/f; uwsgi_temp_path " << dir << "/u; scgi_temp_path "
        << dir << "/s;\n"
        << " server { listen 127.0.0.1:" << port_ << "; root " << dir << "/www; } }\n";
    const std::string conf = dir + "/nginx.conf";
    // The copy that the set-up script unpacked into the build tree, else one on the path.
    const std::string unpacked = std::string(QN_BINARY_DIR) + "/tools/nginx/usr/sbin/nginx";
    const std::string program = access(unpacked.c_str(), X_OK) == 0 ? unpacked : "nginx";
    const char* argv[] = {program.c_str(), "-p", dir.c_str(), "-c", conf.c_str(), nullptr};
    if (posix_spawnp(&pid_, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) !=
        0)
      pid_ = -1;
    // Ready once it answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/small.txt";
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline &&
           run({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", url}) != "200")
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~Nginx() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool running() const { return pid_ > 0; }
  uint16_t port() const override { return port_; }
  double cpuSeconds() const override { return processCpuSeconds(pid_); }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

double megabytes(const std::string& number, const std::string& unit) {
  const double value = std::stod(number);
  if (unit == "GB") return value * 1024;
  if (unit == "MB") return value;
  if (unit == "KB") return value / 1024;
  return value / (1024 * 1024);
}

// Loads the server with wrk for one round and reports its figures.
void measure(benchmark::State& state, const Server& server, const std::string& path,
             int connections) {
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + path;
  const double cpuBefore = server.cpuSeconds();
  const std::string out =
      run({"wrk", "-t", std::to_string(connections < 4 ? connections : 4), "-c",
           std::to_string(connections), "-d", std::to_string(kSecondsPerRound) + "s", url});
  const double cpu = server.cpuSeconds() - cpuBefore;
  std::smatch rate;
  std::smatch transfer;
  std::smatch requests;
  if (!std::regex_search(out, rate, std::regex("Requests/sec:\\s+([0-9.]+)")) ||
      !std::regex_search(out, transfer, std::regex("Transfer/sec:\\s+([0-9.]+)([KMG]?B)")) ||
      !std::regex_search(out, requests, std::regex("([0-9]+) requests in")) ||
      std::regex_search(out, std::regex("Non-2xx")) || std::stod(requests[1]) == 0) {
    state.SkipWithError(("wrk failed: " + out).c_str());
    return;
  }
  const double mbPerSecond = megabytes(transfer[1], transfer[2]);
  state.counters["requests/s"] = std::stod(rate[1]);
  state.counters["MB/s"] = mbPerSecond;
  state.counters["CPU ms/MB"] = cpu * 1000 / (mbPerSecond * kSecondsPerRound);
  state.counters["CPU us/request"] = cpu * 1e6 / std::stod(requests[1]);
}

void serve(benchmark::State& state, bool nginx, const std::string& path, int connections) {
  if (!installed("wrk")) {
    state.SkipWithError("wrk is not installed");
    return;
  }
  std::unique_ptr<Server> server;
  if (nginx) {
    if (!installed("nginx")) {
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
