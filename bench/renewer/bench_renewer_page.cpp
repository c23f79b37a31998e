// The updater's status page (its web thread with the updater's parser build) while the
// updater's programmer writes a 64 MiB partition image into an image file: the
// programming time with 20 clients fetching the page every 100 ms against the same
// programming unloaded (the page takes the step list's lock that every progress report
// takes too), and the page's p50 and p99 under that load. Then wrk against the page beside
// nginx serving a saved copy of it, with one connection and with fifty, every connection
// closed after its answer on both sides. Inside the benchmark's own private network (the
// page on port 80, nginx on 8080); the figures are printed as a table.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "QNFTlib/thread/QNFptRegistry.h"
#include "bench/support/LoadRun.h"
#include "renewer/update/FProg2.h"
#include "renewer/update/QNTvknSwStatePT.h"
#include "renewer/update/QNTvknSwWebthread.h"
#include "support/CoreUnit.h"
#include "support/UnitRoot.h"
#include "support/UpdateTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kImageBytes = 64L * 1024 * 1024;
constexpr int kClients = 20;
constexpr auto kClientPeriod = std::chrono::milliseconds(100);
constexpr int kRounds = 3;
constexpr uint16_t kNginxPort = 8080;

// One GET of the page on port 80; the whole answer, empty when none came.
std::string fetchPage() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(80);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    const char request[] = "GET / HTTP/1.0\r\n\r\n";
    (void)send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
    char block[4096];
    for (ssize_t n; (n = recv(fd, block, sizeof block, 0)) > 0;)
      answer.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return answer;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

struct Run {
  double seconds = 0;
  std::vector<double> latenciesUs;
  int failures = 0;
};

// Programs the archive once, with or without the clients.
Run program(QNTvknSwStatePT& steps, bool loaded) {
  FProg2 engine(&steps);
  Run run;
  if (engine.openArchive("/tmp/update.tgz") != 0) {
    run.failures = -1;
    return run;
  }
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::vector<std::thread> clients;
  if (loaded) {
    for (int i = 0; i < kClients; ++i) {
      clients.emplace_back([&, i] {
        auto next = Clock::now() + kClientPeriod * i / kClients;
        while (!stop.load()) {
          std::this_thread::sleep_until(next);
          next += kClientPeriod;
          const auto start = Clock::now();
          const std::string page = fetchPage();
          const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
          std::lock_guard<std::mutex> hold(lock);
          if (page.find("200 OK") == std::string::npos) {
            ++run.failures;
          } else {
            run.latenciesUs.push_back(us);
          }
        }
      });
    }
  }
  const auto start = Clock::now();
  const int result = engine.program("/tmp/update.tgz", "/dev/sda6", 0);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  for (std::thread& client : clients) client.join();
  if (result != 0) run.failures = -1;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qntest::insidePrivateNetwork())
    return qntest::runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(1800)) == 0 ? 0 : 1;
  if (!qntest::bringLoopbackUp()) return 1;
  qntest::UnitRoot root;
  qntest::ArchiveMaker maker(root, "page");
  maker.version(qntest::versionText("partition", "V9.9.9", "2026-12-01 12:30"));
  maker.image(kImageBytes);
  (void)maker.archive("/tmp/update.tgz");
  root.writeFile("/dev/sda6", "");

  (void)QNFptinit("bench");  // the step list's lock knows its threads
  QNTvknSwStatePT steps;
  steps.addStep(QNTastr("Initialize Webserver:"), QNTastr("Done."));
  steps.addStep(QNTastr("Program flash memory:"), QNTastr(""));
  steps.setPercent(0);
  QNTvknSwWebthread web("Studio", "Orvane", &steps);
  if (web.start(80, 5, 0) != 0 || web.run() != 0) {
    std::fprintf(stderr, "the status server did not start\n");
    return 1;
  }
  std::printf("%-10s %14s %10s %10s %10s %8s\n", "round", "programming s", "pages", "p50 us",
              "p99 us", "failed");
  for (int round = 0; round < kRounds; ++round) {
    for (bool loaded : {false, true}) {
      const Run run = program(steps, loaded);
      std::printf("%-10s %14.2f %10zu %10.0f %10.0f %8d\n", loaded ? "20 clients" : "unloaded",
                  run.seconds, run.latenciesUs.size(), percentile(run.latenciesUs, 0.5),
                  percentile(run.latenciesUs, 0.99), run.failures);
      std::fflush(stdout);
    }
  }

  // The page as it stands now, saved for nginx.
  const std::string answer = fetchPage();
  const size_t split = answer.find("\r\n\r\n");
  char name[] = "/tmp/bench-renewer-page-XXXXXX";
  const std::string dir = mkdtemp(name);
  std::filesystem::create_directories(dir + "/www");
  std::ofstream(dir + "/www/index.html", std::ios::binary)
      << (split == std::string::npos ? "" : answer.substr(split + 4));
  if (!loadrun::installed("wrk")) {
    std::printf("wrk is not installed: no load figures\n");
  } else {
    std::unique_ptr<loadrun::Nginx> nginx;
    if (loadrun::Nginx::available())
      nginx = std::make_unique<loadrun::Nginx>(dir, dir + "/www", kNginxPort, "/index.html",
                                               " location / { default_type text/html; }\n");
    std::printf("\n%-18s %12s %10s %10s\n", "wrk 3 s", "requests/s", "p50 us", "p99 us");
    for (int connections : {1, 50}) {
      for (int r = 0; r < kRounds; ++r) {
        const loadrun::WrkRound page = loadrun::wrk("http://127.0.0.1:80/", connections, 3);
        std::printf("page c%-12d %12.0f %10.0f %10.0f%s\n", connections, page.requestsPerSecond,
                    page.p50Microseconds, page.p99Microseconds, page.ok ? "" : " (failed)");
        if (nginx && nginx->running()) {
          const loadrun::WrkRound copy = loadrun::wrk(
              "http://127.0.0.1:" + std::to_string(kNginxPort) + "/index.html", connections, 3);
          std::printf("nginx c%-11d %12.0f %10.0f %10.0f%s\n", connections, copy.requestsPerSecond,
                      copy.p50Microseconds, copy.p99Microseconds, copy.ok ? "" : " (failed)");
        }
        std::fflush(stdout);
      }
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
