#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNFTlib/containers/QNTbase64Dec.h"
#include "QNFTlib/containers/QNTlist2.h"
#include "QNFTlib/containers/QNTlistIterC2.h"
#include "QNFTlib/containers/QNTquicksort.h"
#include "QNFTlib/containers/QNTvector2.h"

namespace {

struct Ascending : QNTcompare2<int> {
  bool less(const int& a, const int& b) const override { return a < b; }
};

void BM_Vector2AddThenScan(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QNTvector2<int> v;
    for (int i = 0; i < n; ++i) v.add(i);
    long sum = 0;
    for (int i = 0; i < v.count(); ++i) sum += *v.at(i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Vector2AddThenScan)->Arg(16)->Arg(1024);

void BM_Vector2CopyIsShared(benchmark::State& state) {
  QNTvector2<int> v;
  for (int i = 0; i < 1024; ++i) v.add(i);
  for (auto _ : state) {
    QNTvector2<int> copy = v;
    benchmark::DoNotOptimize(copy.at(0));
  }
}
BENCHMARK(BM_Vector2CopyIsShared);

void BM_List2AddThenWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QNTlist2<int> list;
    for (int i = 0; i < n; ++i) list.add(i);
    long sum = 0;
    QNTlistIterC2<int> it(list);
    for (bool more = !it.atEnd(); more; more = it.next()) sum += *it.get();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_List2AddThenWalk)->Arg(1024);

void BM_Quicksort(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int distinct = static_cast<int>(state.range(1));
  std::mt19937 rng(1);
  std::vector<int> values(n);
  for (int& v : values) v = static_cast<int>(rng() % distinct);
  std::vector<int*> pointers(n);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) pointers[i] = &values[i];
    QNTquicksort<int>().sort(pointers.data(), n, Ascending());
    benchmark::DoNotOptimize(pointers.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Quicksort)->Args({10000, 1 << 30})->Args({10000, 4})->Args({10000, 1});

void BM_Base64Decode(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 1024; ++i) text += "QUJD";
  QNTbase64Dec dec(false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(dec.decodeToBuffer(text.data(), static_cast<int>(text.size())));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Base64Decode);

}  // namespace

BENCHMARK_MAIN();
