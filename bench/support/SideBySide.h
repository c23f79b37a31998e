// Pairs of benchmark cases, ours beside another implementation doing the same work,
// measured in interleaved rounds and summed up after Google Benchmark's own table: for
// each case the min / median / max of both sides, per figure (time per iteration and
// every counter), the ratio ours / theirs of the medians, and the min / median / max of
// the ratios of the rounds taken one by one. Cases are registered with
// registerPair, which names them "<case>:<side>". Not a statistics
// package: the figures of a loaded machine stay noisy, the rounds only make the noise
// visible.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace sidebyside {

// Case names in registration order, each with the name of its own side.
inline std::vector<std::pair<std::string, std::string>>& registeredCases() {
  static std::vector<std::pair<std::string, std::string>> cases;
  return cases;
}

// Cases whose time per iteration is fixed by the case itself (a load run of a set
// length): only their counters are compared.
inline std::vector<std::string>& countersOnlyCases() {
  static std::vector<std::string> cases;
  return cases;
}

struct Pair {
  std::string name;
  benchmark::internal::Benchmark* ours;
  benchmark::internal::Benchmark* theirs;
  // Applies one setting to both sides.
  template <class Apply>
  Pair& both(Apply apply) {
    apply(ours);
    apply(theirs);
    return *this;
  }
  Pair& countersOnly() {
    countersOnlyCases().push_back(name);
    return *this;
  }
};

template <class Ours, class Theirs>
Pair registerPair(const std::string& name, const std::string& oursName, Ours ours,
                  const std::string& theirsName, Theirs theirs) {
  registeredCases().emplace_back(name, oursName);
  return {name, benchmark::RegisterBenchmark((name + ":" + oursName).c_str(), ours),
          benchmark::RegisterBenchmark((name + ":" + theirsName).c_str(), theirs)};
}

class PairReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      const size_t colon = name.find(':');
      if (colon == std::string::npos) continue;
      std::string side = name.substr(colon + 1);
      const std::string base = name.substr(0, colon);
      std::string key = base;
      if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
      Case& c = cases_[key];
      if (c.sides.empty()) c.sides.push_back(Side{oursOf(base), {}});
      Side& s = c.side(side);
      const auto& skip = countersOnlyCases();
      if (std::find(skip.begin(), skip.end(), base) == skip.end())
        s.values["time/" + std::string(benchmark::GetTimeUnitString(run.time_unit))].push_back(
            run.GetAdjustedRealTime());
      for (const auto& [counter, value] : run.counters) s.values[counter].push_back(value);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (cases_.empty()) return;
    std::printf(
        "\nSide by side: min / median / max of the rounds; ratio = ours / theirs of the medians\n");
    for (const auto& [key, c] : cases_) {
      if (c.sides.size() < 2 || c.sides[0].values.empty()) continue;
      const Side& ours = c.sides[0];
      for (size_t other = 1; other < c.sides.size(); ++other) {
        const Side& theirs = c.sides[other];
        for (const auto& [figure, values] : ours.values) {
          auto found = theirs.values.find(figure);
          if (found == theirs.values.end()) continue;
          const Spread a = spread(values);
          const Spread b = spread(found->second);
          std::printf(
              "%-24s %-14s %-12s %10.4g %10.4g %10.4g | %-12s %10.4g %10.4g %10.4g | ratio %.3f "
              "(n=%zu/%zu)\n",
              key.c_str(), figure.c_str(), ours.name.c_str(), a.min, a.median, a.max,
              theirs.name.c_str(), b.min, b.median, b.max,
              b.median != 0 ? a.median / b.median : 0.0, values.size(), found->second.size());
          const std::vector<double> ratios = roundRatios(values, found->second);
          if (!ratios.empty()) {
            const Spread r = spread(ratios);
            std::printf("%-24s %-14s ratios of the rounds: min %.3f median %.3f max %.3f\n",
                        key.c_str(), figure.c_str(), r.min, r.median, r.max);
          }
        }
      }
    }
    std::fflush(stdout);
  }

 private:
  struct Side {
    std::string name;
    std::map<std::string, std::vector<double>> values;
  };
  struct Case {
    std::vector<Side> sides;
    Side& side(const std::string& name) {
      for (Side& s : sides) {
        if (s.name == name) return s;
      }
      sides.push_back(Side{name, {}});
      return sides.back();
    }
  };
  struct Spread {
    double min;
    double median;
    double max;
  };
  static Spread spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
  }

  // Round i of one side beside round i of the other: with interleaving both ran in the
  // same round, under the same load.
  static std::vector<double> roundRatios(const std::vector<double>& ours,
                                         const std::vector<double>& theirs) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
      if (theirs[i] != 0) ratios.push_back(ours[i] / theirs[i]);
    }
    return ratios;
  }

  static std::string oursOf(const std::string& base) {
    for (const auto& [name, ours] : registeredCases()) {
      if (name == base) return ours;
    }
    return std::string();
  }

  std::map<std::string, Case> cases_;
};

// BENCHMARK_MAIN with the pair summary; rounds repetitions in random interleaving unless
// the command line chooses its own.
inline int runMain(int argc, char** argv, int rounds) {
  std::vector<std::string> extra;
  bool repetitionsGiven = false;
  bool interleavingGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    repetitionsGiven |= arg.rfind("--benchmark_repetitions", 0) == 0;
    interleavingGiven |= arg.rfind("--benchmark_enable_random_interleaving", 0) == 0;
  }
  if (!repetitionsGiven) extra.push_back("--benchmark_repetitions=" + std::to_string(rounds));
  if (!interleavingGiven) extra.push_back("--benchmark_enable_random_interleaving=true");
  extra.push_back("--benchmark_report_aggregates_only=false");
  std::vector<char*> args(argv, argv + argc);
  for (std::string& e : extra) args.push_back(e.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  PairReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace sidebyside
