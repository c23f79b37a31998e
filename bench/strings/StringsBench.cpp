// QNTastr in its hot uses (appending in loops, copies, searches, number texts)
// beside std::string doing the same work.
#include <benchmark/benchmark.h>

#include <string>

#include "QNFTlib/strings/QNTastr.h"

namespace {

void appendCharQNTastr(benchmark::State& state) {
  for (auto _ : state) {
    QNTastr s;
    for (int i = 0; i < state.range(0); ++i) s.appendChar('a' + i % 26);
    benchmark::DoNotOptimize(s.text());
  }
}
BENCHMARK(appendCharQNTastr)->Arg(16)->Arg(1000);

void appendCharStdString(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < state.range(0); ++i) s += static_cast<char>('a' + i % 26);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(appendCharStdString)->Arg(16)->Arg(1000);

void appendWordsQNTastr(benchmark::State& state) {
  for (auto _ : state) {
    QNTastr s;
    for (int i = 0; i < 100; ++i) s += "word, ";
    benchmark::DoNotOptimize(s.text());
  }
}
BENCHMARK(appendWordsQNTastr);

void appendWordsStdString(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "word, ";
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(appendWordsStdString);

void copyQNTastr(benchmark::State& state) {
  const QNTastr source(std::string(200, 'x').c_str());
  for (auto _ : state) {
    QNTastr copy(source);
    benchmark::DoNotOptimize(copy.text());
  }
}
BENCHMARK(copyQNTastr);

void copyStdString(benchmark::State& state) {
  const std::string source(200, 'x');
  for (auto _ : state) {
    std::string copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(copyStdString);

void findQNTastr(benchmark::State& state) {
  const QNTastr text((std::string(1000, 'a') + "needle").c_str());
  for (auto _ : state) benchmark::DoNotOptimize(text.find("needle"));
}
BENCHMARK(findQNTastr);

void findStdString(benchmark::State& state) {
  const std::string text = std::string(1000, 'a') + "needle";
  for (auto _ : state) benchmark::DoNotOptimize(text.find("needle"));
}
BENCHMARK(findStdString);

void fromInt64QNTastr(benchmark::State& state) {
  int64_t v = 1234567890123;
  for (auto _ : state) {
    QNTastr s = QNTastr::fromInt64(v++);
    benchmark::DoNotOptimize(s.text());
  }
}
BENCHMARK(fromInt64QNTastr);

void toStringStd(benchmark::State& state) {
  int64_t v = 1234567890123;
  for (auto _ : state) {
    std::string s = std::to_string(v++);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(toStringStd);

}  // namespace
BENCHMARK_MAIN();
