// Two implementations of the same piece of work measured in alternating chunks of a
// fixed length inside one process: a round runs one side for a chunk, then the other
// (which side starts changes from round to round), so both meet the same machine
// within milliseconds of each other. Each call of a side gives back a number that
// depends on what it built; the numbers are summed and the sum printed, so that the
// work cannot be dropped or folded into a constant. Per case: the time per call of
// each side (min / median / max over the rounds) and the ratios ours / theirs of the
// rounds taken one by one. Pin the process to one core (taskset) for figures to
// compare. Not a statistics package: a loaded machine still shows in the spread.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace alternating {

// Hides a value (a number or a pointer) from the optimizer: it must be computed, and
// may have changed.
template <class T>
inline void keep(T& value) {
  asm volatile("" : "+r"(value) : : "memory");
}

struct Settings {
  int rounds = 101;
  std::chrono::nanoseconds chunk = std::chrono::milliseconds(10);
  std::string filter;  // a case runs when its name contains this text
};

// --rounds=N, --chunk_ms=N and --filter=TEXT from the command line.
inline Settings settingsFrom(int argc, char** argv, int rounds) {
  Settings settings;
  settings.rounds = rounds;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "--rounds=", 9) == 0) settings.rounds = std::max(1, std::atoi(arg + 9));
    if (std::strncmp(arg, "--chunk_ms=", 11) == 0)
      settings.chunk = std::chrono::milliseconds(std::max(1, std::atoi(arg + 11)));
    if (std::strncmp(arg, "--filter=", 9) == 0) settings.filter = arg + 9;
  }
  return settings;
}

struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};

inline Spread spread(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  s.min = values.front();
  s.max = values.back();
  s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return s;
}

// Calls side for one chunk: the time per call in nanoseconds. The clock is read after
// every batch of calls, the batch growing until it takes about a fiftieth of the chunk.
template <class Side>
double chunkOf(Side& side, std::chrono::nanoseconds chunk, uint64_t& sum) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  uint64_t calls = 0;
  uint64_t batch = 1;
  Clock::duration elapsed{};
  do {
    for (uint64_t i = 0; i < batch; ++i) {
      uint64_t result = side();
      keep(result);
      sum += result;
    }
    calls += batch;
    elapsed = Clock::now() - start;
    if (elapsed * 50 < chunk) batch *= 2;
  } while (elapsed < chunk);
  return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(calls);
}

class Runner {
 public:
  explicit Runner(Settings settings) : settings_(std::move(settings)) {
    std::printf("Alternating chunks of %lld ms, %d rounds; ratio = ours / theirs per round\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(settings_.chunk).count()),
                settings_.rounds);
  }
  ~Runner() {
    std::printf("checksum %llu\n", static_cast<unsigned long long>(sum_));
    std::fflush(stdout);
  }

  template <class Ours, class Theirs>
  void compare(const std::string& name, const char* oursName, Ours ours, const char* theirsName,
               Theirs theirs) {
    if (!settings_.filter.empty() && name.find(settings_.filter) == std::string::npos) return;
    // A warming chunk of each side, not counted.
    chunkOf(ours, settings_.chunk, sum_);
    chunkOf(theirs, settings_.chunk, sum_);
    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> ratios;
    for (int round = 0; round < settings_.rounds; ++round) {
      double oursNs = 0;
      double theirsNs = 0;
      if (round % 2 == 0) {
        oursNs = chunkOf(ours, settings_.chunk, sum_);
        theirsNs = chunkOf(theirs, settings_.chunk, sum_);
      } else {
        theirsNs = chunkOf(theirs, settings_.chunk, sum_);
        oursNs = chunkOf(ours, settings_.chunk, sum_);
      }
      a.push_back(oursNs);
      b.push_back(theirsNs);
      ratios.push_back(oursNs / theirsNs);
    }
    const Spread x = spread(a);
    const Spread y = spread(b);
    const Spread r = spread(ratios);
    std::printf(
        "%-18s %-14s ns/call %9.2f %9.2f %9.2f | %-14s %9.2f %9.2f %9.2f | ratios min %.3f "
        "median %.3f max %.3f (n=%d)\n",
        name.c_str(), oursName, x.min, x.median, x.max, theirsName, y.min, y.median, y.max, r.min,
        r.median, r.max, settings_.rounds);
    std::fflush(stdout);
  }

 private:
  Settings settings_;
  uint64_t sum_ = 0;
};

}  // namespace alternating
