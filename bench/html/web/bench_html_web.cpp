// The style sheet and a framed error page served by the real html process of a web unit
// (hub, storage and html as the tests start them) beside nginx serving the same bytes,
// captured from html, with the same content types. Both run inside the benchmark's own
// private network: html on the unit's web port, nginx (one worker, sendfile on) on a
// port of its own. wrk loads both at 1 and at 50 connections in interleaved rounds, every
// connection closed after its answer on both sides (html answers one request per
// connection, nginx runs without keep-alive). Figures: requests per second, p50 and p99
// latency, and the server process's CPU time per request; for html the hub's CPU time
// per request too (it receives html's log lines), and the handshakes the kernel dropped
// because the server's listen queue was full. nginx is skipped with a message
// when it is not installed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/LoadRun.h"
#include "bench/support/SideBySide.h"
#include "support/CoreUnit.h"
#include "support/WebUnit.h"

namespace {

constexpr int kRounds = 5;
constexpr int kSecondsPerRound = 3;
constexpr const char* kHtml = "http://127.0.0.1:80";
constexpr uint16_t kNginxPort = 8080;  // inside the private network: nobody else's

struct Resource {
  const char* name;
  const char* path;
  std::string contentType;  // as html sends it
  std::string body;
};

// The web unit, the captured answers and nginx serving them, for the whole run.
struct Bench {
  std::unique_ptr<qntest::WebUnit> unit;
  std::string dir;
  std::vector<Resource> resources{{"css", "/css/common.css", {}, {}},
                                  {"error-page", "/cmd/none", {}, {}}};
  std::unique_ptr<loadrun::Nginx> nginx;
  std::string failure;
  bool captured = false;

  Bench() {
    unit = std::make_unique<qntest::WebUnit>();
    char name[] = "/tmp/bench-html-web-XXXXXX";
    dir = mkdtemp(name);
    for (Resource& r : resources) {
      if (!capture(r)) return;
    }
    captured = true;
    if (!loadrun::Nginx::available()) return;
    std::string locations = " types { }\n";
    for (const Resource& r : resources) {
      std::filesystem::create_directories(
          std::filesystem::path(dir + "/www" + r.path).parent_path());
      std::ofstream(dir + "/www" + r.path, std::ios::binary) << r.body;
      locations +=
          std::string(" location = ") + r.path + " { default_type \"" + r.contentType + "\"; }\n";
    }
    nginx = std::make_unique<loadrun::Nginx>(dir, dir + "/www", kNginxPort, resources[0].path,
                                             locations);
    if (!nginx->running()) nginx.reset();
    // The same bytes and the same type from both.
    for (const Resource& r : resources) {
      Resource again{r.name, r.path, {}, {}};
      if (nginx && (!fetch(std::string("http://127.0.0.1:") + std::to_string(kNginxPort), again) ||
                    again.body != r.body || again.contentType != r.contentType)) {
        failure = std::string("nginx does not answer as html does for ") + r.path;
        nginx.reset();
      }
    }
  }
  ~Bench() {
    nginx.reset();
    unit.reset();
    std::filesystem::remove_all(dir);
  }

  static bool fetch(const std::string& base, Resource& r) {
    const std::string out =
        loadrun::run({"curl", "-s", "--max-time", "5", "-D", "-", base + r.path});
    const size_t split = out.find("\r\n\r\n");
    if (split == std::string::npos) return false;
    const std::string header = out.substr(0, split + 2);
    const std::string key = "\r\nContent-Type: ";
    size_t at = header.find(key);
    if (at == std::string::npos || header.rfind("HTTP/1.", 0) != 0 ||
        header.find(" 200 ") == std::string::npos)
      return false;
    at += key.size();
    r.contentType = header.substr(at, header.find("\r\n", at) - at);
    r.body = out.substr(split + 4);
    return !r.body.empty();
  }

  bool capture(Resource& r) {
    if (fetch(kHtml, r)) {
      std::printf("%s: %s, %zu bytes, %s\n", r.path, r.contentType.c_str(), r.body.size(),
                  r.body.find("/status") != std::string::npos ? "with the menu" : "no menu");
      return true;
    }
    failure = std::string("html did not answer ") + r.path + "\n" + unit->htmlOut();
    return false;
  }
};

Bench* bench = nullptr;

void measure(benchmark::State& state, const std::string& base, pid_t server, pid_t hub,
             const std::string& path, int connections) {
  const double cpuBefore = loadrun::processCpuSeconds(server);
  const double hubBefore = hub > 0 ? loadrun::processCpuSeconds(hub) : 0;
  const double dropsBefore = loadrun::listenDrops();
  const loadrun::WrkRound round = loadrun::wrk(base + path, connections, kSecondsPerRound);
  const double cpu = loadrun::processCpuSeconds(server) - cpuBefore;
  if (!round.ok) {
    state.SkipWithError(round.error.c_str());
    return;
  }
  state.counters["requests/s"] = round.requestsPerSecond;
  state.counters["p50 us"] = round.p50Microseconds;
  state.counters["p99 us"] = round.p99Microseconds;
  state.counters["CPU us/request"] = cpu * 1e6 / round.requests;
  state.counters["listen drops"] = loadrun::listenDrops() - dropsBefore;
  if (hub > 0)
    state.counters["hub CPU us/request"] =
        (loadrun::processCpuSeconds(hub) - hubBefore) * 1e6 / round.requests;
}

void serve(benchmark::State& state, bool nginx, const std::string& path, int connections) {
  if (!loadrun::installed("wrk")) {
    state.SkipWithError("wrk is not installed");
    return;
  }
  if (nginx && !bench->nginx) {
    state.SkipWithError(bench->failure.empty() ? "nginx is not installed: no comparison"
                                               : bench->failure.c_str());
    return;
  }
  for (auto _ : state) {
    if (nginx) {
      measure(state, std::string("http://127.0.0.1:") + std::to_string(kNginxPort),
              bench->nginx->pid(), -1, path, connections);
    } else {
      measure(state, kHtml, bench->unit->html()->pid(), bench->unit->core().program().pid(), path,
              connections);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!qntest::insidePrivateNetwork())
    return qntest::runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(900)) == 0 ? 0 : 1;
  Bench setup;
  if (!setup.captured) {
    std::fprintf(stderr, "%s\n", setup.failure.c_str());
    return 1;
  }
  bench = &setup;
  for (int connections : {1, 50}) {
    for (const Resource& r : setup.resources) {
      const std::string name = std::string(r.name) + "/c" + std::to_string(connections);
      const std::string path = r.path;
      sidebyside::registerPair(
          name, "html", [=](benchmark::State& s) { serve(s, false, path, connections); }, "nginx",
          [=](benchmark::State& s) { serve(s, true, path, connections); })
          .both([](auto* b) { b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime(); })
          .countersOnly();
    }
  }
  const int status = sidebyside::runMain(argc, argv, kRounds);
  bench = nullptr;
  return status;
}
