// What the HTTP benchmarks share: running a program and reading its output, the CPU
// time a server process has used, nginx started from the build tree's tools folder
// with its own configuration, prefix and log paths on a loopback port of its own (never
// port 80, never as a service), and one round of wrk against a URL with its figures.
// Each benchmark folder defines QN_BINARY_DIR (where the set-up script unpacked nginx).
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace loadrun {

// A TCP connection to the port of the loopback address: its socket, or -1.
inline int connectLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Runs a program (no shell) and returns what it printed on stdout and stderr.
inline std::string run(const std::vector<std::string>& argv) {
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

inline bool installed(const char* tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/usr/sbin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// CPU seconds of a process so far (user and system), from /proc; -1 when unknown.
inline double processCpuSeconds(pid_t pid) {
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

inline double ownCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The SYNs and handshakes the kernel has dropped so far because a listening socket's
// queue was full (TcpExt ListenDrops of the caller's network namespace); -1 when unknown.
inline double listenDrops() {
  std::ifstream netstat("/proc/net/netstat");
  std::string names;
  std::string values;
  while (std::getline(netstat, names) && std::getline(netstat, values)) {
    if (names.rfind("TcpExt:", 0) != 0) continue;
    std::istringstream n(names);
    std::istringstream v(values);
    std::string name;
    std::string value;
    while (n >> name && v >> value) {
      if (name == "ListenDrops") return std::stod(value);
    }
  }
  return -1;
}

// nginx, one worker without a master, serving root from 127.0.0.1:port and closing
// every connection after its answer. dir holds its configuration, pid and error log and
// is its prefix; serverExtra goes into the server block as it stands (locations, types).
// Ready once probePath answers 200.
class Nginx {
 public:
  Nginx(const std::string& dir, const std::string& root, uint16_t port,
        const std::string& probePath, const std::string& serverExtra = {})
      : port_(port) {
    std::ofstream(dir + "/nginx.conf")
        << "daemon off; master_process off; worker_processes 1; user root; pid " << dir
        << "/nginx.pid;\n"
        << "error_log " << dir << "/error.log;\nevents { worker_connections 1024; }\n"
        << "http { access_log off; sendfile on; keepalive_timeout 0;\n"
        << " client_body_temp_path " << dir << "/b; proxy_temp_path " << dir
        << "/p; fastcgi_temp_path " << dir << "/f; uwsgi_temp_path " << dir << "/u; scgi_temp_path "
        << dir << "/s;\n"
        << " server { listen 127.0.0.1:" << port_ << "; root " << root << ";\n"
        << serverExtra << " } }\n";
    const std::string conf = dir + "/nginx.conf";
    const char* argv[] = {program().c_str(), "-p", dir.c_str(), "-c", conf.c_str(), nullptr};
    if (posix_spawnp(&pid_, program().c_str(), nullptr, nullptr, const_cast<char**>(argv),
                     environ) != 0)
      pid_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + probePath;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline &&
           run({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", url}) != "200")
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // polling its start
  }
  ~Nginx() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  // The copy that the set-up script unpacked into the build tree, else one on the path.
  static const std::string& program() {
    static const std::string unpacked = std::string(QN_BINARY_DIR) + "/tools/nginx/usr/sbin/nginx";
    static const std::string name = access(unpacked.c_str(), X_OK) == 0 ? unpacked : "nginx";
    return name;
  }
  static bool available() { return program() != "nginx" || installed("nginx"); }

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// The figures of one wrk run; ok false (with wrk's output in error) when it failed, a
// response was not 2xx or nothing was answered.
struct WrkRound {
  bool ok = false;
  std::string error;
  double requests = 0;
  double requestsPerSecond = 0;
  double megabytesPerSecond = 0;
  double p50Microseconds = 0;
  double p99Microseconds = 0;
};

inline double megabytes(const std::string& number, const std::string& unit) {
  const double value = std::stod(number);
  if (unit == "GB") return value * 1024;
  if (unit == "MB") return value;
  if (unit == "KB") return value / 1024;
  return value / (1024 * 1024);
}

inline double microseconds(const std::string& number, const std::string& unit) {
  const double value = std::stod(number);
  if (unit == "s") return value * 1e6;
  if (unit == "ms") return value * 1e3;
  return value;
}

// One wrk run of the given length with up to four threads and the latency percentiles;
// extra arguments (headers) come before the URL.
inline WrkRound wrk(const std::string& url, int connections, int seconds,
                    const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv{"wrk", "--latency",
                                "-t",  std::to_string(connections < 4 ? connections : 4),
                                "-c",  std::to_string(connections),
                                "-d",  std::to_string(seconds) + "s"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(url);
  const std::string out = run(argv);
  WrkRound round;
  std::smatch rate;
  std::smatch transfer;
  std::smatch requests;
  std::smatch p50;
  std::smatch p99;
  if (!std::regex_search(out, rate, std::regex("Requests/sec:\\s+([0-9.]+)")) ||
      !std::regex_search(out, transfer, std::regex("Transfer/sec:\\s+([0-9.]+)([KMG]?B)")) ||
      !std::regex_search(out, requests, std::regex("([0-9]+) requests in")) ||
      !std::regex_search(out, p50, std::regex("50%\\s+([0-9.]+)(us|ms|s)")) ||
      !std::regex_search(out, p99, std::regex("99%\\s+([0-9.]+)(us|ms|s)")) ||
      std::regex_search(out, std::regex("Non-2xx")) || std::stod(requests[1]) == 0) {
    round.error = "wrk failed: " + out;
    return round;
  }
  round.ok = true;
  round.requests = std::stod(requests[1]);
  round.requestsPerSecond = std::stod(rate[1]);
  round.megabytesPerSecond = megabytes(transfer[1], transfer[2]);
  round.p50Microseconds = microseconds(p50[1], p50[2]);
  round.p99Microseconds = microseconds(p99[1], p99[2]);
  return round;
}

}  // namespace loadrun
