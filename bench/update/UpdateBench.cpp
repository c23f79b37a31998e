// Checking and programming an update archive with a 64 MiB image into an image file,
// beside the shell pipeline that extracts the same bytes ("gzip -dc | tar -xO image.gz |
// gzip -dc > file"), in interleaved rounds summed up side by side. The check inflates the
// outer stream and the image once each; programming inflates both once more and syncs
// every 100 KiB block, so the pipeline is also run with a sync per 100 KiB block (dd
// oflag=sync, which syncs data and metadata as fsync does). The archive is made once per
// run under a private unit root.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "QNFTlib/update/QNTvknSwUpdate.h"
#include "bench/support/SideBySide.h"
#include "platform/board/Board.h"

namespace {

constexpr long kImageBytes = 64L * 1024 * 1024;

void sh(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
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
    sh("mkdir -p " + src + " " + root_ + "/tmp " + root_ + "/dev " + root_ + "/etc && touch " + root_ + "/etc/mtab");
    sh("cat /usr/bin/* /usr/lib/x86_64-linux-gnu/*.so* 2>/dev/null | head -c " + std::to_string(kImageBytes) +
       " > " + src + "/image");
    sh("printf 'SoftwareUpdateArchive V1\\nOrvane\\nV1\\n2014-03-19\\npartition\\n' > " + src + "/version.txt");
    sh("gzip -n -c " + src + "/image > " + src + "/image.gz");
    sh("tar -czf " + root_ + "/tmp/update.tgz -C " + src + " version.txt image.gz");
    sh("truncate -s " + std::to_string(kImageBytes) + " " + root_ + "/dev/sda6");
    sh("ls -l " + root_ + "/tmp/update.tgz " + src + "/image >&2");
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
    if (engine.program("/tmp/update.tgz", "/dev/sda6", 0) != 0) state.SkipWithError("program failed");
  }
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void checkAndProgram(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    QNTvknSwUpdate engine;
    if (engine.openArchive("/tmp/update.tgz") != 0 || engine.program("/tmp/update.tgz", "/dev/sda6", 0) != 0) {
      state.SkipWithError("check or program failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

// The shell's extraction of the same archive: outer inflate, tar, inner inflate, file.
void shellPipeline(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::string cmd = "gzip -dc " + f.real("/tmp/update.tgz") + " | tar -xO image.gz | gzip -dc > " +
                          f.real("/tmp/extracted");
  for (auto _ : state) sh(cmd);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

// The same with a synced write of every 100 KiB block, as programming does.
void shellPipelineSynced(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::string cmd = "gzip -dc " + f.real("/tmp/update.tgz") + " | tar -xO image.gz | gzip -dc | dd of=" +
                          f.real("/tmp/extracted") + " bs=102400 iflag=fullblock oflag=sync status=none";
  for (auto _ : state) sh(cmd);
  state.SetBytesProcessed(state.iterations() * kImageBytes);
}

const bool registered = [] {
  const auto settings = [](auto* b) { b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime(); };
  sidebyside::registerPair("check", "engine", checkArchive, "pipeline", shellPipeline).both(settings);
  sidebyside::registerPair("program", "engine", programImage, "pipeline-synced", shellPipelineSynced)
      .both(settings);
  sidebyside::registerPair("checkAndProgram", "engine", checkAndProgram, "pipeline-synced", shellPipelineSynced)
      .both(settings);
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return sidebyside::runMain(argc, argv, kRounds); }
