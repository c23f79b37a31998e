// The peers document of the web interface, a 1000-entry phonebook, written by the JSON
// writer beside python3's json.dumps of the same data in the same layout (tab indents,
// a blank after each colon, bytes unescaped), in interleaved rounds with the pair summed
// up side by side. "write" writes the tree that is already built, as a request after a
// phonebook change does once the array is refilled; "build+write" refills it from the
// phonebook entries first, the whole cost that the interface's cache saves on every
// other request. python3 runs as one helper process that times its own dumps, so the
// pipe between the two is not counted.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/html/jzon/Jzon.h"
#include "bench/support/SideBySide.h"

extern char** environ;

namespace {

constexpr int kRounds = 7;
constexpr int kEntries = 1000;

// One phonebook entry with the fields the peers document shows.
struct Peer {
  std::int32_t id;
  std::int32_t status;
  std::string alias;
  std::string protocol;
  std::string name;
  std::string group;
  std::string groupPassword;
  std::int32_t panic;
  std::int32_t redial;
};

std::vector<Peer> phonebook() {
  static const char* const kSchemes[] = {"rvcp", "sip", "rtp", "rvcpd", ""};
  std::vector<Peer> peers;
  for (int i = 0; i < kEntries; ++i) {
    const std::string scheme = kSchemes[i % 5];
    std::string name = "studio-" + std::to_string(1000 + i);
    if (scheme == "sip") name = "sip:desk" + std::to_string(i) + "@radio.example.org";
    if (scheme == "rtp") name = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250);
    peers.push_back(Peer{i, i % 3, "Studio " + std::to_string(i) + " / Regional desk", scheme, name,
                         scheme == "rvcp" ? "group" + std::to_string(i % 10) : "",
                         scheme == "rvcp" ? "pw" + std::to_string(i % 7) : "", i % 9, i % 4});
  }
  return peers;
}

// The array rebuilt from the entries, as the web interface does after a change.
void fill(Jzon::Array& array, const std::vector<Peer>& peers) {
  array.clear();
  for (const Peer& p : peers) {
    Jzon::Object entry;
    entry.add("id", p.id);
    entry.add("status", p.status);
    entry.add("alias", Jzon::Value(Jzon::ValueKind::string, p.alias));
    entry.add("protocol", Jzon::Value(Jzon::ValueKind::string, p.protocol));
    entry.add("name", Jzon::Value(Jzon::ValueKind::string, p.name));
    entry.add("group", Jzon::Value(Jzon::ValueKind::string, p.group));
    entry.add("grpwd", Jzon::Value(Jzon::ValueKind::string, p.groupPassword));
    entry.add("panic", p.panic);
    entry.add("redial", p.redial);
    array.add(entry);
  }
}

struct Document {
  Document() : writer(array, Jzon::indentedStyle) {
    fill(array, peers);
    writer.write();
  }
  std::vector<Peer> peers = phonebook();
  Jzon::Array array;
  Jzon::Writer writer;
};

Document& document() {
  static Document instance;
  return instance;
}

// python3 with the same phonebook, answering each line "write" or "build" with the
// seconds one dump took (and the length of what it wrote).
constexpr const char* kPythonSide = R"(
import json, sys, time
peers = json.loads(open(sys.argv[1], encoding='latin-1').read())
keys = ('id', 'status', 'alias', 'protocol', 'name', 'group', 'grpwd', 'panic', 'redial')
rows = [tuple(p[k] for k in keys) for p in peers]
for line in sys.stdin:
    start = time.perf_counter()
    data = peers if line.strip() == 'write' else [dict(zip(keys, r)) for r in rows]
    text = json.dumps(data, indent='\t', ensure_ascii=False)
    took = time.perf_counter() - start
    print(took, len(text), flush=True)
)";

class PythonSide {
 public:
  PythonSide() {
    char name[] = "/tmp/bench-jzon-XXXXXX";
    dir_ = mkdtemp(name);
    const std::string data = dir_ + "/peers.json";
    Jzon::FileWriter::writeFile(data, document().array, Jzon::indentedStyle);
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", kPythonSide, data};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toPython_ = fdopen(in[1], "w");
    fromPython_ = fdopen(out[0], "r");
  }
  ~PythonSide() {
    if (toPython_ != nullptr) std::fclose(toPython_);
    if (fromPython_ != nullptr) std::fclose(fromPython_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(dir_);
  }

  // The seconds of one dump, and the length written; false when python3 did not answer.
  bool dump(const char* what, double* seconds, long* length) {
    if (pid_ <= 0 || toPython_ == nullptr || fromPython_ == nullptr) return false;
    std::fprintf(toPython_, "%s\n", what);
    std::fflush(toPython_);
    return std::fscanf(fromPython_, "%lf %ld", seconds, length) == 2;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  FILE* toPython_ = nullptr;
  FILE* fromPython_ = nullptr;
};

PythonSide& python() {
  static PythonSide instance;
  return instance;
}

void report(benchmark::State& state, std::size_t length) {
  state.counters["bytes"] = static_cast<double>(length);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

void writeJzon(benchmark::State& state) {
  Document& doc = document();
  for (auto _ : state) {
    doc.writer.write();
    benchmark::DoNotOptimize(doc.writer.result().data());
  }
  report(state, doc.writer.result().size());
}

void buildWriteJzon(benchmark::State& state) {
  Document& doc = document();
  for (auto _ : state) {
    fill(doc.array, doc.peers);
    doc.writer.write();
    benchmark::DoNotOptimize(doc.writer.result().data());
  }
  report(state, doc.writer.result().size());
}

void dumpPython(benchmark::State& state, const char* what) {
  PythonSide& side = python();
  long length = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!side.dump(what, &seconds, &length)) {
      state.SkipWithError("python3 did not answer");
      return;
    }
    state.SetIterationTime(seconds);
  }
  report(state, static_cast<std::size_t>(length));
}

void writePython(benchmark::State& state) { dumpPython(state, "write"); }
void buildWritePython(benchmark::State& state) { dumpPython(state, "build"); }

const bool registered = [] {
  sidebyside::registerPair("write", "Jzon", writeJzon, "json.dumps", writePython)
      .theirs->UseManualTime();
  sidebyside::registerPair("build+write", "Jzon", buildWriteJzon, "json.dumps", buildWritePython)
      .theirs->UseManualTime();
  return true;
}();

}  // namespace

int main(int argc, char** argv) { return sidebyside::runMain(argc, argv, kRounds); }
