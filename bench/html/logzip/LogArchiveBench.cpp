// The log archive's worker with every source and dump ready at once (so it never waits),
// on a unit root of its own, beside zip -6 and python3's zipfile (deflate level 6) packing
// the same files, in interleaved rounds. The sources have the sizes of a unit that has run
// for a while: configuration files of a few kilobytes, a system log of 2 MB and one of
// 1 MB of text, the dumps and crash logs as already compressed data, a 64 KB packet log.
// Prints the median and the spread of each side.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "html/server/TimerLogger.h"
#include "platform/board/Board.h"

namespace {

constexpr int kRounds = 7;
using Clock = std::chrono::steady_clock;

std::string logText(size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  static const char* const kWords[] = {"Call",    "connected", "to",        "sip:studio@10.1.2.3",
                                       "codec",   "AAC-LD",    "bitrate",   "128",
                                       "lost",    "packets",   "buffer",    "HTML-1:",
                                       "Core-1:", "TEL-2:",    "registered"};
  std::string text;
  while (text.size() < bytes) {
    text += "2026-12-27 14:00:0" + std::to_string(random() % 10) + ".123 ";
    for (int w = 0; w < 8; ++w) text += std::string(kWords[random() % 15]) + " ";
    text += "\n";
  }
  return text;
}

std::string noise(size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(bytes, '\0');
  for (char& c : data) c = static_cast<char>(random());
  return data;
}

void write(const std::string& root, const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
  std::ofstream(root + path, std::ios::binary) << content;
}

std::vector<std::string> layOut(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* const* s = TimerLogger::kFirstSources; *s != nullptr; ++s) {
    const std::string path = *s;
    std::string content;
    if (path == "/var/log/syslog")
      content = logText(2'000'000, 1);
    else if (path == "/var/log/messages")
      content = logText(1'000'000, 2);
    else if (path.size() > 3 && path.substr(path.size() - 3) == ".gz")
      content = noise(200'000, 3);
    else
      content = logText(4'000, 4);
    files.emplace_back(path, content);
  }
  files.emplace_back("/flash/conf/bootlog.txt", logText(50'000, 5));
  files.emplace_back(TimerLogger::kSysvarDump, logText(8'000, 6));
  files.emplace_back("/tmp/tlstreams", logText(2'000, 7));
  files.emplace_back(TimerLogger::kCollectorDump, noise(300'000, 8));
  files.emplace_back(TimerLogger::kTelephonyLog, noise(300'000, 9));
  files.emplace_back("/tmp/packetLog.bin", noise(65'536, 10));
  std::vector<std::string> real;
  for (const auto& [path, content] : files) {
    write(root, path, content);
    real.push_back(root + path);
  }
  return real;
}

double secondsOf(const std::function<void()>& work) {
  const auto begin = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

void report(const char* name, std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  std::printf("%-22s median %7.1f ms   min %7.1f ms   max %7.1f ms\n", name,
              1000 * seconds[seconds.size() / 2], 1000 * seconds.front(), 1000 * seconds.back());
}

}  // namespace

int main() {
  char pattern[] = "/tmp/logzip-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string root = pattern;
  platform::setUnitRoot(root);
  std::vector<double> ours, zip, python;
  for (int round = 0; round < kRounds; ++round) {
    const std::vector<std::string> files = layOut(root);  // the worker moves and removes some
    std::string list;
    for (const std::string& f : files) list += " '" + f + "'";
    ours.push_back(secondsOf([&] {
      auto result = std::make_shared<std::atomic<int32_t>>(0);
      TimerLogger::Thread worker(result, QNTastr("/tmp/bench.zip"), [](int64_t) {});
      if (worker.build() != 1) std::fprintf(stderr, "archive failed\n");
    }));
    const std::vector<std::string> again = layOut(root);
    list.clear();
    for (const std::string& f : again) list += " '" + f + "'";
    zip.push_back(secondsOf([&] { run("zip -q -6 -j " + root + "/zip.zip" + list); }));
    python.push_back(secondsOf([&] {
      run("python3 -c \"import sys, zipfile, os\nz = zipfile.ZipFile(sys.argv[1], 'w', "
          "zipfile.ZIP_DEFLATED, compresslevel=6)\nfor f in sys.argv[2:]: z.write(f, "
          "os.path.basename(f))\nz.close()\" " +
          root + "/py.zip" + list);
    }));
    std::remove((root + "/zip.zip").c_str());
    std::remove((root + "/py.zip").c_str());
  }
  std::printf("log archive of %d sources and dumps, %d rounds\n", 24, kRounds);
  report("worker (QNTzipWriter)", ours);
  report("zip -6", zip);
  report("python3 zipfile", python);
  std::printf("(python3's figure includes its interpreter start, about 20 ms)\n");
  run("rm -rf '" + root + "'");
  return 0;
}
