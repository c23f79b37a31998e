// A 64 MiB partition archive (random image, gzip, GNU tar) uploaded with curl to "/update"
// of the real html process of a web unit and programmed into the other bank, beside the
// same bytes copied by dd into the unit's /tmp and the image written by
// "gzip -dc image.gz | dd bs=102400 oflag=sync" into an image file, in interleaved rounds
// inside the benchmark's own private network. Figures per round: the upload's throughput
// (curl's average upload speed), html's peak resident memory (VmHWM: it must stay flat,
// the file is streamed to disk), the programming time (from the answer of the upload to
// the result page), and the p99 of "/status?sUPDATE=1" under wrk with one connection
// while the programmer runs; on the tools' side the same p99 of the idle unit. Two
// archives of different versions take turns, so that no round meets "already installed".
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/LoadRun.h"
#include "bench/support/SideBySide.h"
#include "support/CoreUnit.h"
#include "support/UpdateTestSupport.h"
#include "support/WebUnit.h"

namespace {

using namespace std::chrono_literals;
constexpr int kRounds = 3;
constexpr long kImageBytes = 64L * 1024 * 1024;
constexpr int kStatusSeconds = 3;
constexpr const char* kHtml = "http://127.0.0.1:80";
constexpr uint32_t kSysvarUpdate = 15;

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A field of /proc/<pid>/status in MiB ("VmHWM", "VmRSS"); -1 when unknown.
double statusMiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) != 0) continue;
    std::istringstream value(line.substr(field.size() + 1));
    double kib = 0;
    value >> kib;
    return kib / 1024.0;
  }
  return -1;
}

std::string textItem(int32_t id, const std::string& text) {
  return qntest::u32(static_cast<uint32_t>(id)) + qntest::u32('s') + text + '\0';
}

struct Bench {
  std::unique_ptr<qntest::WebUnit> unit;
  std::vector<std::string> archives;  // real paths, two versions
  std::string image;                  // the raw image of both
  std::string imageGz;
  std::string failure;
  int next = 0;
  bool ready = false;

  Bench() {
    unit = std::make_unique<qntest::WebUnit>();
    qntest::UnitRoot& root = unit->root();
    root.writeFile("/flash/dovuvez/version.txt", std::string("SoftwareUpdateArchive V1\nOrvane\n") +
                                                     qntest::CoreUnit::kVersion +
                                                     "\n2026-01-01\npartition\n");
    unit->restart();
    if (!unit->driver().send(kSysvarUpdate, textItem(0, "s3cret"))) {
      failure = "the password did not reach html";
      return;
    }
    std::this_thread::sleep_for(1s);  // the hub passes the variable on
    for (const char* version : {"V9.0.1", "V9.0.2"}) {
      qntest::ArchiveMaker maker(root, version);
      maker.version(qntest::versionText("partition", version, "2026-12-01 12:30"));
      maker.image(kImageBytes);
      image = maker.real("image");
      imageGz = maker.real("image.gz");
      archives.push_back(root.real(maker.archive(std::string("/tmp/src-") + version + ".tgz")));
    }
    ready = true;
  }

  // Polls the software page until the programmer's result has been shown.
  bool waitForResult(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      const std::string page = loadrun::run(
          {"curl", "-s", "--max-time", "10", "-u", "admin:s3cret", std::string(kHtml) + "/update"});
      if (page.find("Update was successful") != std::string::npos) return true;
      if (page.find("Programming: ") == std::string::npos) return false;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

Bench* bench = nullptr;

void viaHtml(benchmark::State& state) {
  for (auto _ : state) {
    const std::string& archive = bench->archives[static_cast<size_t>(bench->next++ % 2)];
    const pid_t html = bench->unit->html()->pid();
    const auto start = std::chrono::steady_clock::now();
    const std::string out = loadrun::run(
        {"curl", "-s", "-o", "/dev/null", "--max-time", "300", "-w", "%{speed_upload}", "-u",
         "admin:s3cret", "-F", "sUPLOADFILE=@" + archive, std::string(kHtml) + "/update"});
    const auto answered = std::chrono::steady_clock::now();
    loadrun::WrkRound status;
    std::thread probe([&] {
      status = loadrun::wrk(std::string(kHtml) + "/status?sUPDATE=1", 1, kStatusSeconds);
    });
    const bool done = bench->waitForResult(600s);
    const auto finished = std::chrono::steady_clock::now();
    probe.join();
    if (!done || !status.ok) {
      state.SkipWithError(done ? status.error.c_str() : "programming did not succeed");
      return;
    }
    state.counters["upload MB/s"] = std::stod(out) / 1e6;
    state.counters["upload s"] = seconds(answered - start);
    state.counters["peak MiB"] = statusMiB(html, "VmHWM");
    state.counters["programming s"] = seconds(finished - answered);
    state.counters["status p99 us"] = status.p99Microseconds;
  }
}

void viaTools(benchmark::State& state) {
  const std::string copy = bench->unit->root().real("/tmp/bench-copy.bin");
  const std::string written = bench->unit->root().real("/tmp/bench-image.bin");
  for (auto _ : state) {
    const std::string& archive = bench->archives[0];
    const auto start = std::chrono::steady_clock::now();
    (void)loadrun::run({"dd", "if=" + archive, "of=" + copy, "bs=65536", "status=none"});
    const auto copied = std::chrono::steady_clock::now();
    (void)loadrun::run({"sh", "-c",
                        "gzip -dc \"$1\" | dd bs=102400 oflag=sync of=\"$2\" status=none", "sh",
                        bench->imageGz, written});
    const auto programmed = std::chrono::steady_clock::now();
    const loadrun::WrkRound status =
        loadrun::wrk(std::string(kHtml) + "/status?sUPDATE=1", 1, kStatusSeconds);
    std::remove(copy.c_str());
    std::remove(written.c_str());
    if (!status.ok) {
      state.SkipWithError(status.error.c_str());
      return;
    }
    std::ifstream file(archive, std::ios::binary | std::ios::ate);
    state.counters["upload MB/s"] =
        static_cast<double>(file.tellg()) / 1e6 / seconds(copied - start);
    state.counters["upload s"] = seconds(copied - start);
    state.counters["peak MiB"] = 0;
    state.counters["programming s"] = seconds(programmed - copied);
    state.counters["status p99 us"] = status.p99Microseconds;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!qntest::insidePrivateNetwork())
    return qntest::runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(1800)) == 0 ? 0 : 1;
  if (!loadrun::installed("wrk")) {
    std::fprintf(stderr, "wrk is not installed\n");
    return 1;
  }
  Bench setup;
  if (!setup.ready) {
    std::fprintf(stderr, "%s\n", setup.failure.c_str());
    return 1;
  }
  std::printf("html before the first upload: VmRSS %.1f MiB, VmHWM %.1f MiB\n",
              statusMiB(setup.unit->html()->pid(), "VmRSS"),
              statusMiB(setup.unit->html()->pid(), "VmHWM"));
  bench = &setup;
  sidebyside::registerPair("update/64MiB", "html", viaHtml, "dd+gzip", viaTools)
      .both([](auto* b) { b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime(); })
      .countersOnly();
  const int status = sidebyside::runMain(argc, argv, kRounds);
  bench = nullptr;
  return status;
}
