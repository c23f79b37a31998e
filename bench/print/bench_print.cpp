// Integers and a log-style line printed through QNTprint into a buffer printer, side by
// side with snprintf into a char array doing the same work.
#include <cinttypes>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNFTlib/print/QNTbufprint.h"
#include "QNFTlib/print/QNTmanipulators.h"

namespace {

constexpr size_t kValues = 1024;

template <typename T>
std::vector<T> randomValues() {
  std::mt19937_64 rng(42);
  std::vector<T> v(kValues);
  for (auto& x : v) x = static_cast<T>(rng() >> (rng() % 64));
  return v;
}

template <typename T, typename Print>
void printLoop(benchmark::State& state, Print print) {
  const std::vector<T> values = randomValues<T>();
  char buf[128];
  QNTbufprint p(buf, sizeof buf);
  size_t i = 0;
  for (auto _ : state) {
    p.clear();
    print(p, values[i++ % kValues]);
    benchmark::DoNotOptimize(buf);
  }
}

template <typename T, typename Format>
void snprintfLoop(benchmark::State& state, Format format) {
  const std::vector<T> values = randomValues<T>();
  char buf[128];
  size_t i = 0;
  for (auto _ : state) {
    format(buf, values[i++ % kValues]);
    benchmark::DoNotOptimize(buf);
  }
}

void Int32Dec_QNTprint(benchmark::State& s) {
  printLoop<int32_t>(s, [](QNTprint& p, int32_t v) { p << v; });
}
void Int32Dec_snprintf(benchmark::State& s) {
  snprintfLoop<int32_t>(s, [](char* b, int32_t v) { std::snprintf(b, 128, "%d", v); });
}
void Int32Hex_QNTprint(benchmark::State& s) {
  printLoop<uint32_t>(s, [](QNTprint& p, uint32_t v) { p << QNmHex << v; });
}
void Int32Hex_snprintf(benchmark::State& s) {
  snprintfLoop<uint32_t>(s, [](char* b, uint32_t v) { std::snprintf(b, 128, "%x", v); });
}
void Int64Dec_QNTprint(benchmark::State& s) {
  printLoop<int64_t>(s, [](QNTprint& p, int64_t v) { p << v; });
}
void Int64Dec_snprintf(benchmark::State& s) {
  snprintfLoop<int64_t>(s, [](char* b, int64_t v) { std::snprintf(b, 128, "%" PRId64, v); });
}
void Int64Hex_QNTprint(benchmark::State& s) {
  printLoop<uint64_t>(s, [](QNTprint& p, uint64_t v) { p << QNmHex << v; });
}
void Int64Hex_snprintf(benchmark::State& s) {
  snprintfLoop<uint64_t>(s, [](char* b, uint64_t v) { std::snprintf(b, 128, "%" PRIx64, v); });
}

// One log line: a text, a right-aligned counter, a left-aligned name, two numbers and a
// zero-padded hexadecimal error word.
void LogLine_QNTprint(benchmark::State& s) {
  printLoop<uint32_t>(s, [](QNTprint& p, uint32_t v) {
    p << QNmLock << "telephony [" << QNTsetwf(5, ' ') << static_cast<int>(v % 100000) << "] "
      << QNTsetwf(-10, ' ') << "CallProc"
      << " rx=" << v << " tx=" << (v >> 3) << " err=0x" << QNmHex8 << (v & 0xFFFF) << QNmEnd;
  });
}
void LogLine_snprintf(benchmark::State& s) {
  snprintfLoop<uint32_t>(s, [](char* b, uint32_t v) {
    std::snprintf(b, 128, "%s [%5d] %-10s rx=%u tx=%u err=0x%08x\n", "telephony",
                  static_cast<int>(v % 100000), "CallProc", v, v >> 3, v & 0xFFFF);
  });
}

}  // namespace

BENCHMARK(Int32Dec_QNTprint);
BENCHMARK(Int32Dec_snprintf);
BENCHMARK(Int32Hex_QNTprint);
BENCHMARK(Int32Hex_snprintf);
BENCHMARK(Int64Dec_QNTprint);
BENCHMARK(Int64Dec_snprintf);
BENCHMARK(Int64Hex_QNTprint);
BENCHMARK(Int64Hex_snprintf);
BENCHMARK(LogLine_QNTprint);
BENCHMARK(LogLine_snprintf);

BENCHMARK_MAIN();
