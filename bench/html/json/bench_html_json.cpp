// The JSON state of the real html process of a web unit (hub, storage and html as the
// tests start them) with a phonebook of 1000 entries: /json/peers served from its cached
// text and rebuilt on every request (force=true), and /json/connection_stats, which is
// built for every request. Each is set beside a static file of exactly its size that the
// same process serves from its web directory, so the figures show what building the
// document costs. wrk loads them at 1 and at 50 connections in interleaved rounds, inside
// the benchmark's own private network. Figures: requests per second, p50 and p99
// latency, and html's CPU time per request.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/support/LoadRun.h"
#include "bench/support/SideBySide.h"
#include "bench/support/WebSeed.h"
#include "support/CoreUnit.h"
#include "support/WebUnit.h"

namespace {

constexpr int kRounds = 5;
constexpr int kSecondsPerRound = 3;
constexpr int kEntries = 1000;
using webseed::kAuthHeader;
using webseed::kHtml;

struct Bench {
  std::unique_ptr<qntest::WebUnit> unit;
  std::string failure;
  size_t peersBytes = 0;
  size_t statsBytes = 0;

  Bench() {
    unit = std::make_unique<qntest::WebUnit>();
    failure = webseed::seed(*unit, kEntries);
    if (!failure.empty()) return;
    peersBytes = fetch("/json/peers?force=true").size();
    statsBytes = fetch("/json/connection_stats").size();
    if (peersBytes == 0 || statsBytes == 0) {
      failure = "html did not serve the phonebook of " + std::to_string(kEntries) + " entries\n" +
                unit->htmlOut();
      return;
    }
    writeStatic("peers.txt", peersBytes);
    writeStatic("stats.txt", statsBytes);
    std::printf("/json/peers: %zu bytes, /json/connection_stats: %zu bytes\n", peersBytes,
                statsBytes);
  }

  static std::string fetch(const std::string& path) { return webseed::fetch(path); }
  void writeStatic(const char* name, size_t bytes) {
    std::ofstream(unit->root().real(std::string(qntest::WebUnit::kWebDir) + "/htdocs/css/") + name,
                  std::ios::binary)
        << std::string(bytes, 'x');
  }
};

Bench* bench = nullptr;

void serve(benchmark::State& state, const std::string& path, int connections) {
  if (!loadrun::installed("wrk")) {
    state.SkipWithError("wrk is not installed");
    return;
  }
  const pid_t html = bench->unit->html()->pid();
  for (auto _ : state) {
    const double cpuBefore = loadrun::processCpuSeconds(html);
    const loadrun::WrkRound round =
        loadrun::wrk(kHtml + path, connections, kSecondsPerRound, {"-H", kAuthHeader});
    if (!round.ok) {
      state.SkipWithError(round.error.c_str());
      return;
    }
    state.counters["requests/s"] = round.requestsPerSecond;
    state.counters["p50 us"] = round.p50Microseconds;
    state.counters["p99 us"] = round.p99Microseconds;
    state.counters["CPU us/request"] =
        (loadrun::processCpuSeconds(html) - cpuBefore) * 1e6 / round.requests;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!qntest::insidePrivateNetwork())
    return qntest::runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(900)) == 0 ? 0 : 1;
  Bench setup;
  if (!setup.failure.empty()) {
    std::fprintf(stderr, "%s\n", setup.failure.c_str());
    return 1;
  }
  bench = &setup;
  struct Case {
    const char* name;
    std::string json;
    std::string file;
  };
  const Case cases[] = {{"peers-cached", "/json/peers", "/css/peers.txt"},
                        {"peers-forced", "/json/peers?force=true", "/css/peers.txt"},
                        {"connection-stats", "/json/connection_stats", "/css/stats.txt"}};
  for (int connections : {1, 50}) {
    for (const Case& c : cases) {
      const std::string json = c.json, file = c.file;
      sidebyside::registerPair(
          std::string(c.name) + "/c" + std::to_string(connections), "json",
          [=](benchmark::State& s) { serve(s, json, connections); }, "static-file",
          [=](benchmark::State& s) { serve(s, file, connections); })
          .both([](auto* b) { b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime(); })
          .countersOnly();
    }
  }
  const int status = sidebyside::runMain(argc, argv, kRounds);
  bench = nullptr;
  return status;
}
