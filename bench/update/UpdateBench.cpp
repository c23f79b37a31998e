// Checking and programming an update archive with a 64 MiB image into an image file,
// beside shell pipelines doing the same reading and writing, in interleaved rounds summed
// up side by side. The check inflates the outer stream and the image once each;
// programming inflates both once more and syncs every 100 KiB block, so its pipeline is
// also run with a sync per 100 KiB block (dd oflag=sync, which syncs data and metadata as
// fsync does). The archive is made once per run under a private unit root.
#include <cstdio>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNFTlib/update/QNTvknSwUpdate.h"
#include "bench/support/SideBySide.h"
#include "platform/board/Board.h"
#include "platform/command/CommandRunner.h"

namespace {

constexpr long kImageBytes = 64L * 1024 * 1024;

// A tool of the machine as an argument list; a pipeline is a fixed shell text whose
// paths come in as its arguments ($1, $2, ...), never inside the text.
// Returns what the tool printed.
std::string run(const std::vector<std::string>& argv) {
  platform::CommandOptions options;
  options.captureOutput = true;
  const platform::CommandResult result = platform::executeCommand(argv, options);
  if (result.status != 0) std::fprintf(stderr, "failed: %s\n", platform::commandLine(argv).c_str());
  return result.output;
}
std::string pipeline(const char* script, std::vector<std::string> paths) {
  paths.insert(paths.begin(), {"sh", "-c", script, "sh"});
  return run(paths);
}

// A root with the archive "/tmp/update.tgz" and the device image "/dev/sda6". The image
// is program code (the machine's own binaries), which compresses as a real one does.
class Fixture {
 public:
  Fixture() {
    char tmpl[] = "/tmp/orvane-bench-XXXXXX";
    root_ = mkdtemp(tmpl);
    platform::setUnitRoot(root_);
    const std::string src = root_ + "/src";
    run({"mkdir", "-p", src, root_ + "/tmp", root_ + "/dev", root_ + "/etc"});
    run({"touch", root_ + "/etc/mtab"});
    pipeline("cat /usr/bin/* /usr/lib/x86_64-linux-gnu/*.so* 2>/dev/null | head -c \"$1\" > \"$2\"",
             {std::to_string(kImageBytes), src + "/image"});
    pipeline("printf 'SoftwareUpdateArchive V1\\nOrvane\\nV1\\n2014-03-19\\npartition\\n' > \"$1\"",
             {src + "/version.txt"});
    pipeline("gzip -n -c \"$1\" > \"$2\"", {src + "/image", src + "/image.gz"});
    run({"tar", "-czf", root_ + "/tmp/update.tgz", "-C", src, "version.txt", "image.gz"});
    run({"truncate", "-s", std::to_string(kImageBytes), root_ + "/dev/sda6"});
    std::fputs(run({"ls", "-l", root_ + "/tmp/update.tgz", src + "/image"}).c_str(), stderr);
  }
  ~Fixture() { std::filesystem::remove_all(root_); }
  std::string real(const std::string& unitPath) const { return root_ + unitPath; }

 private:
  std::string root_;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

constexpr int kRounds = 5;

void checkArchive(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    QNTvknSwUpdate engine;
    if (engine.openArchive("/tmp/update.tgz") != 0) state.SkipWithError("openArchive failed");
  }
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void programImage(benchmark::State& state) {
  fixture();
  QNTvknSwUpdate engine;
  if (engine.openArchive("/tmp/update.tgz") != 0) state.SkipWithError("openArchive failed");
  for (auto _ : state) {
    if (engine.program("/tmp/update.tgz", "/dev/sda6", 0) != 0)
      state.SkipWithError("program failed");
  }
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void checkAndProgram(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    QNTvknSwUpdate engine;
    if (engine.openArchive("/tmp/update.tgz") != 0 ||
        engine.program("/tmp/update.tgz", "/dev/sda6", 0) != 0) {
      state.SkipWithError("check or program failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

// The shell's side of each pass, on the same archive: the check's floor reads the outer
// stream through tar (gzip -dc | tar -xO > /dev/null), and the same with the image
// inflated too, which is all the work the check does; programming's floor extracts the
// image into a file, with and without a synced write of every 100 KiB block.
constexpr const char* kOuterOnly = "gzip -dc \"$1\" | tar -xO > /dev/null";
constexpr const char* kBothInflated = "gzip -dc \"$1\" | tar -xO image.gz | gzip -dc > /dev/null";
constexpr const char* kIntoFile = "gzip -dc \"$1\" | tar -xO image.gz | gzip -dc > \"$2\"";
constexpr const char* kIntoFileSynced =
    "gzip -dc \"$1\" | tar -xO image.gz | gzip -dc | dd of=\"$2\" bs=102400 iflag=fullblock "
    "oflag=sync status=none";

void shell(benchmark::State& state, const char* script) {
  const Fixture& f = fixture();
  const std::vector<std::string> paths = {f.real("/tmp/update.tgz"), f.real("/tmp/extracted")};
  for (auto _ : state) pipeline(script, paths);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

const bool registered = [] {
  const auto settings = [](auto* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
  };
  const auto shellSide = [](const char* script) {
    return [script](benchmark::State& state) { shell(state, script); };
  };
  sidebyside::registerPair("check", "engine", checkArchive, "pipeline", shellSide(kOuterOnly))
      .both(settings);
  settings(benchmark::RegisterBenchmark("check:pipeline-both", shellSide(kBothInflated)));
  sidebyside::registerPair("program", "engine", programImage, "pipeline", shellSide(kIntoFile))
      .both(settings);
  settings(benchmark::RegisterBenchmark("program:pipeline-synced", shellSide(kIntoFileSynced)));
  sidebyside::registerPair("checkAndProgram", "engine", checkAndProgram, "pipeline-synced",
                           shellSide(kIntoFileSynced))
      .both(settings);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return sidebyside::runMain(argc, argv, kRounds); }
