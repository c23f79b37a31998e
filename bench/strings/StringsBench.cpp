// QNTastr in its hot uses (appending in loops, deep copies, searches, number texts)
// beside std::string doing the same work, in interleaved rounds with the pair summed up
// side by side. A copy of a QNTastr from another QNTastr only shares its block, so the
// copy case copies from the string's view, which duplicates the characters as
// std::string's copy does; the share case stands beside the copy it replaces.
#include <string>

#include <benchmark/benchmark.h>

#include "QNFTlib/strings/QNTastr.h"
#include "bench/support/SideBySide.h"

namespace {

constexpr int kRounds = 9;

void appendCharQNTastr(benchmark::State& state) {
  for (auto _ : state) {
    QNTastr s;
    for (int i = 0; i < state.range(0); ++i) s.appendChar('a' + i % 26);
    benchmark::DoNotOptimize(s.text());
  }
}

void appendCharStdString(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < state.range(0); ++i) s += static_cast<char>('a' + i % 26);
    benchmark::DoNotOptimize(s.data());
  }
}

void appendWordsQNTastr(benchmark::State& state) {
  for (auto _ : state) {
    QNTastr s;
    for (int i = 0; i < 100; ++i) s += "word, ";
    benchmark::DoNotOptimize(s.text());
  }
}

void appendWordsStdString(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "word, ";
    benchmark::DoNotOptimize(s.data());
  }
}

void copyQNTastr(benchmark::State& state) {
  const QNTastr source(std::string(200, 'x').c_str());
  const QNTastrc& view = source;
  for (auto _ : state) {
    QNTastr copy(view);
    benchmark::DoNotOptimize(copy.text());
  }
}

void copyStdString(benchmark::State& state) {
  const std::string source(200, 'x');
  for (auto _ : state) {
    std::string copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
}

void shareQNTastr(benchmark::State& state) {
  const QNTastr source(std::string(200, 'x').c_str());
  for (auto _ : state) {
    QNTastr copy(source);
    benchmark::DoNotOptimize(copy.text());
  }
}

void findQNTastr(benchmark::State& state) {
  const QNTastr text((std::string(1000, 'a') + "needle").c_str());
  for (auto _ : state) benchmark::DoNotOptimize(text.find("needle"));
}

void findStdString(benchmark::State& state) {
  const std::string text = std::string(1000, 'a') + "needle";
  for (auto _ : state) benchmark::DoNotOptimize(text.find("needle"));
}

void fromInt64QNTastr(benchmark::State& state) {
  int64_t v = 1234567890123;
  for (auto _ : state) {
    QNTastr s = QNTastr::fromInt64(v++);
    benchmark::DoNotOptimize(s.text());
  }
}

void toStringStd(benchmark::State& state) {
  int64_t v = 1234567890123;
  for (auto _ : state) {
    std::string s = std::to_string(v++);
    benchmark::DoNotOptimize(s.data());
  }
}

const bool registered = [] {
  sidebyside::registerPair("appendChar", "QNTastr", appendCharQNTastr, "std::string",
                           appendCharStdString)
      .both([](auto* b) { b->Arg(16)->Arg(1000); });
  sidebyside::registerPair("appendWords", "QNTastr", appendWordsQNTastr, "std::string",
                           appendWordsStdString);
  sidebyside::registerPair("copy", "QNTastr", copyQNTastr, "std::string", copyStdString);
  sidebyside::registerPair("shareOrCopy", "QNTastr-share", shareQNTastr, "std::string",
                           copyStdString);
  sidebyside::registerPair("find", "QNTastr", findQNTastr, "std::string", findStdString);
  sidebyside::registerPair("decimal", "QNTastr", fromInt64QNTastr, "std::to_string", toStringStd);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return sidebyside::runMain(argc, argv, kRounds); }
