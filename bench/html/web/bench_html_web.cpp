// The style sheet, the status page and its fragment, a framed error page (asked with the
// password), /json/connection_stats and /json/peers (a phonebook of 100 entries) served
// by the real html process of a web unit
// (hub, storage and html as the tests start them) beside nginx serving the same bytes,
// captured from html, with the same content types. Both run inside the benchmark's own
// private network: html on the unit's web port, nginx (one worker, sendfile on) on a
// port of its own. wrk loads both at 1 and at 50 connections in interleaved rounds, every
// connection closed after its answer on both sides (html answers one request per
// connection, nginx runs without keep-alive). Figures: requests per second, p50 and p99
// latency, and the server process's CPU time per request; for html the hub's CPU time
// per request too (it receives html's log lines), and the handshakes the kernel dropped
// because the server's listen queue was full. nginx is skipped with a message
// when it is not installed. Then html alone: its idle CPU over 10 s, and the fragment's
// p99 (wrk, one connection) unloaded and while a 64 MiB upload streams in, while 32
// meter clients run at 25 ms and while a logged-in applet client stops reading.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/LoadRun.h"
#include "bench/support/SideBySide.h"
#include "bench/support/WebSeed.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/WebUnit.h"

namespace {

constexpr int kRounds = 5;
constexpr int kSecondsPerRound = 3;
constexpr const char* kHtml = "http://127.0.0.1:80";
constexpr uint16_t kNginxPort = 8080;  // inside the private network: nobody else's
constexpr int kPhonebookEntries = 100;

struct Resource {
  const char* name;
  const char* path;
  bool withPassword;        // asked with the unit's password
  std::string contentType;  // as html sends it
  std::string body;
};

// The web unit, the captured answers and nginx serving them, for the whole run.
struct Bench {
  std::unique_ptr<qntest::WebUnit> unit;
  std::string dir;
  std::vector<Resource> resources{{"css", "/css/common.css", false, {}, {}},
                                  {"status-page", "/status", false, {}, {}},
                                  {"status-fragment", "/status?sUPDATE=1", false, {}, {}},
                                  {"error-page", "/none", true, {}, {}},
                                  {"connection-stats", "/json/connection_stats", true, {}, {}},
                                  {"peers", "/json/peers", true, {}, {}}};
  std::unique_ptr<loadrun::Nginx> nginx;
  std::string failure;
  bool captured = false;

  Bench() {
    unit = std::make_unique<qntest::WebUnit>();
    failure = webseed::seed(*unit, kPhonebookEntries);
    if (!failure.empty()) return;
    char name[] = "/tmp/bench-html-web-XXXXXX";
    dir = mkdtemp(name);
    for (Resource& r : resources) {
      if (!capture(r)) return;
    }
    captured = true;
    if (!loadrun::Nginx::available()) return;
    // Each answer in the file of its path followed by the value of its sUPDATE argument
    // (the status page and its fragment share a path), one location per path.
    std::string locations = " types { }\n";
    std::vector<std::string> paths;
    for (const Resource& r : resources) {
      const std::string path(r.path, std::strcspn(r.path, "?"));
      const char* update = std::strstr(r.path, "sUPDATE=");
      const std::string file = dir + "/www" + path + (update != nullptr ? update + 8 : "");
      std::filesystem::create_directories(std::filesystem::path(file).parent_path());
      std::ofstream(file, std::ios::binary) << r.body;
      if (std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
      paths.push_back(path);
      locations += " location = " + path + " { default_type \"" + r.contentType +
                   "\"; try_files $uri$arg_sUPDATE =404; }\n";
    }
    nginx = std::make_unique<loadrun::Nginx>(dir, dir + "/www", kNginxPort, resources[0].path,
                                             locations);
    if (!nginx->running()) nginx.reset();
    // The same bytes and the same type from both.
    for (const Resource& r : resources) {
      Resource again{r.name, r.path, r.withPassword, {}, {}};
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
    std::vector<std::string> argv{"curl", "-s", "--max-time", "5", "-D", "-"};
    if (r.withPassword) argv.insert(argv.end(), {"-H", webseed::kAuthHeader});
    argv.push_back(base + r.path);
    const std::string out = loadrun::run(argv);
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

// wrk's arguments for a resource: the password's header where html asks for it (nginx
// gets the same request).
std::vector<std::string> headersFor(const Resource& r) {
  if (!r.withPassword) return {};
  return {"-H", webseed::kAuthHeader};
}

void measure(benchmark::State& state, const std::string& base, pid_t server, pid_t hub,
             const Resource& r, int connections) {
  const double cpuBefore = loadrun::processCpuSeconds(server);
  const double hubBefore = hub > 0 ? loadrun::processCpuSeconds(hub) : 0;
  const double dropsBefore = loadrun::listenDrops();
  const loadrun::WrkRound round =
      loadrun::wrk(base + r.path, connections, kSecondsPerRound, headersFor(r));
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

void serve(benchmark::State& state, bool nginx, const Resource& r, int connections) {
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
              bench->nginx->pid(), -1, r, connections);
    } else {
      measure(state, kHtml, bench->unit->html()->pid(), bench->unit->core().program().pid(), r,
              connections);
    }
  }
}

// The fragment's p99 on html alone, with one connection: -1 when wrk failed.
double fragmentP99() {
  const loadrun::WrkRound round =
      loadrun::wrk(std::string(kHtml) + "/status?sUPDATE=1", 1, kSecondsPerRound);
  return round.ok ? round.p99Microseconds : -1;
}

// The fragment under three loads beside its unloaded p99, and html's idle CPU.
void loadedFragment(Bench& setup) {
  if (!loadrun::installed("wrk")) return;
  qntest::WebUnit& unit = *setup.unit;
  const pid_t html = unit.html()->pid();
  const double idleBefore = loadrun::processCpuSeconds(html);
  const auto idleStart = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));  // the idle span measured
  const double idleSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - idleStart).count();
  std::printf("html idle CPU: %.3f %% over %.0f s\n",
              100 * (loadrun::processCpuSeconds(html) - idleBefore) / idleSeconds, idleSeconds);
  const double unloaded = fragmentP99();
  std::printf("fragment p99 unloaded: %.0f us\n", unloaded);
  auto report = [&](const char* load, double p99) {
    std::printf("fragment p99 %s: %.0f us (%.2f x unloaded, limit 2 x)\n", load, p99,
                unloaded > 0 ? p99 / unloaded : 0.0);
  };

  // A 64 MiB upload streaming in at 16 MiB/s, a few seconds long.
  const std::string big = setup.dir + "/upload.bin";
  (void)loadrun::run({"sh", "-c", "head -c 67108864 /dev/urandom > \"$0\"", big});
  {
    qntest::Program upload(
        "/usr/bin/curl",
        {"-s", "-o", "/dev/null", "--limit-rate", "16M", "-H", webseed::kAuthHeader, "-F",
         "sUPLOADFILE=@" + big, std::string(kHtml) + "/update"},
        setup.dir + "/upload.out");
    report("while a 64 MiB upload streams in", fragmentP99());
    (void)upload.wait(std::chrono::seconds(60));
  }

  // 32 meter clients at 25 ms.
  {
    std::vector<std::unique_ptr<qntest::Program>> meters;
    for (int i = 0; i < 32; ++i)
      meters.push_back(std::make_unique<qntest::Program>(
          "/usr/bin/curl",
          std::vector<std::string>{"-s", "-o", "/dev/null",
                                   std::string(kHtml) + "/tlr/mtr?interval=25&duration=8"},
          "/dev/null"));
    report("while 32 meter clients run at 25 ms", fragmentP99());
    for (auto& m : meters) (void)m->wait(std::chrono::seconds(15));
  }

  // A logged-in applet client that stops reading while the hub sends to html.
  {
    const int fd = loadrun::connectLoopback(7177);
    std::string login = "\xC5\x39";
    const std::string payload = std::string("\x02\0\0\0", 4) + "s3cret" + std::string(1, '\0');
    login += static_cast<char>(payload.size() >> 8);
    login += static_cast<char>(payload.size() & 0xFF);
    login += payload;
    if (fd < 0 ||
        send(fd, login.data(), login.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(login.size())) {
      std::printf("applet relay: cannot log in\n");
    } else {
      std::atomic<bool> done{false};
      std::thread flood([&] {
        constexpr uint32_t kProbeCode = 150;  // html does nothing with it; the relay forwards it
        while (!done) (void)unit.driver().send(kProbeCode, std::string(200, 'x'), qntest::kHTML);
      });
      report("while a logged-in applet client stops reading", fragmentP99());
      done = true;
      flood.join();
    }
    if (fd >= 0) close(fd);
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
      const Resource* resource = &r;
      sidebyside::registerPair(
          name, "html", [=](benchmark::State& s) { serve(s, false, *resource, connections); },
          "nginx", [=](benchmark::State& s) { serve(s, true, *resource, connections); })
          .both([](auto* b) { b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime(); })
          .countersOnly();
    }
  }
  const int status = sidebyside::runMain(argc, argv, kRounds);
  loadedFragment(setup);
  bench = nullptr;
  return status;
}
