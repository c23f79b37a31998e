// Numbers printed through QNTprint into a buffer printer beside std::to_chars doing the
// same conversion into a char array (and terminating it, as the printer's buffer is),
// and one log line beside snprintf; interleaved rounds, summed up side by side. Memory
// is clobbered after every iteration, so each text must really be written. Run pinned
// to one core: taskset -c 3 build/bench/bench_print
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNFTlib/print/QNTbufprint.h"
#include "QNFTlib/print/QNTmanipulators.h"
#include "bench/support/SideBySide.h"

namespace {

constexpr int kRounds = 15;
constexpr size_t kValues = 1024;

// Integers of every length: random bits shifted right by a random count.
template <typename T>
std::vector<T> randomValues() {
  std::mt19937_64 rng(42);
  std::vector<T> v(kValues);
  for (auto& x : v) x = static_cast<T>(rng() >> (rng() % 64));
  return v;
}

// Doubles of every magnitude for the general form, of log-like magnitudes (below a
// million) for the fixed one.
std::vector<double> randomDoubles(bool wide) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(wide ? -300 : -3, wide ? 300 : 5);
  std::vector<double> v(kValues);
  for (auto& x : v) x = mantissa(rng) * std::pow(10.0, exponent(rng));
  return v;
}

template <typename T, typename Print>
void printLoop(benchmark::State& state, const std::vector<T>& values, Print print) {
  char buf[400];
  QNTbufprint p(buf, sizeof buf);
  size_t i = 0;
  for (auto _ : state) {
    p.clear();
    print(p, values[i++ % kValues]);
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
  }
}

template <typename T, typename Convert>
void convertLoop(benchmark::State& state, const std::vector<T>& values, Convert convert) {
  char buf[400];
  size_t i = 0;
  for (auto _ : state) {
    *convert(buf, buf + sizeof buf - 1, values[i++ % kValues]) = 0;
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
  }
}

template <typename T>
void registerInteger(const char* name, bool hex) {
  const auto values = randomValues<T>();
  sidebyside::registerPair(
      name, "QNTprint",
      [values, hex](benchmark::State& s) {
        printLoop(s, values, [hex](QNTprint& p, T v) {
          if (hex) p << QNmHex;
          p << v;
        });
      },
      "to_chars",
      [values, hex](benchmark::State& s) {
        convertLoop(s, values, [hex](char* b, char* e, T v) {
          return std::to_chars(b, e, v, hex ? 16 : 10).ptr;
        });
      });
}

void registerDouble(const char* name, char letter, int precision, std::chars_format form) {
  const auto values = randomDoubles(form == std::chars_format::general);
  sidebyside::registerPair(
      name, "QNTprint",
      [values, letter, precision](benchmark::State& s) {
        printLoop(s, values, [letter, precision](QNTprint& p, double v) {
          p << QNTfloatpf(precision, letter, '.') << v;
        });
      },
      "to_chars",
      [values, form, precision](benchmark::State& s) {
        convertLoop(s, values, [form, precision](char* b, char* e, double v) {
          return std::to_chars(b, e, v, form, precision).ptr;
        });
      });
}

// One log line: a text, a right-aligned counter, a left-aligned name, two numbers and a
// zero-padded hexadecimal error word.
void logLineQNTprint(benchmark::State& s) {
  printLoop(s, randomValues<uint32_t>(), [](QNTprint& p, uint32_t v) {
    p << QNmLock << "telephony [" << QNTsetwf(5, ' ') << static_cast<int>(v % 100000) << "] "
      << QNTsetwf(-10, ' ') << "CallProc"
      << " rx=" << v << " tx=" << (v >> 3) << " err=0x" << QNmHex8 << (v & 0xFFFF) << QNmEnd;
  });
}

void logLineSnprintf(benchmark::State& s) {
  const auto values = randomValues<uint32_t>();
  char buf[128];
  size_t i = 0;
  for (auto _ : s) {
    const uint32_t v = values[i++ % kValues];
    std::snprintf(buf, sizeof buf, "%s [%5d] %-10s rx=%u tx=%u err=0x%08x\n", "telephony",
                  static_cast<int>(v % 100000), "CallProc", v, v >> 3, v & 0xFFFF);
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
  }
}

const bool registered = [] {
  registerInteger<int32_t>("int32Dec", false);
  registerInteger<int64_t>("int64Dec", false);
  registerInteger<uint32_t>("int32Hex", true);
  registerInteger<uint64_t>("int64Hex", true);
  registerDouble("doubleG6", 'g', 6, std::chars_format::general);
  registerDouble("doubleF3", 'f', 3, std::chars_format::fixed);
  sidebyside::registerPair("logLine", "QNTprint", logLineQNTprint, "snprintf", logLineSnprintf);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return sidebyside::runMain(argc, argv, kRounds); }
