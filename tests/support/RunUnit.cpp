#include "support/RunUnit.h"

#include <csignal>
#include <filesystem>
#include <sstream>

#include "support/NetUnit.h"
#include "support/Wait.h"

namespace qntest {

namespace {

std::string buildDir() {
  // Cuts the path at its last /bin/, so /b/bin/core gives /b.
  const std::string core = programPath("core");
  return core.substr(0, core.rfind("/bin/"));
}

}  // namespace

const std::vector<std::string>& RunUnit::programs() {
  static const std::vector<std::string> names{"logger", "tracestore", "core",     "storage",
                                              "ui",     "html",       "hardware", "telephony"};
  return names;
}

RunUnit::RunUnit() = default;

RunUnit::~RunUnit() {
  if (run_ && run_->running()) (void)stop();
  if (run_) endLeftovers();
  netkeeper_.reset();
  codec_.reset();
  tessline_.reset();
}

bool RunUnit::start(std::chrono::milliseconds deadline) {
  if (!space_.ready()) {
    failure_ = "no namespace";
    return false;
  }
  UnitNamespace::Scope inside(space_);
  // The routing daemon's stand-in first: hardware links to it as it starts.
  if (!runCommandStandIns) {
    tessline_ = std::make_unique<StandIn>("tessline", root_.real("/tmp/tessline.jsonl"),
                                          NetUnit::kTesslineControl, std::vector<std::string>{},
                                          root_.real("/tmp/tessline.out"));
    if (!tessline_->waitReady()) {
      failure_ = "tessline: " + root_.readFile("/tmp/tessline.out");
      return false;
    }
  }
  // env sets the variables for this one command and is then replaced by bash, so signals sent to
  // this program reach the script itself.
  run_ = std::make_unique<Program>(
      "/usr/bin/env",
      std::vector<std::string>{"QN_RUN_BUILT=1", "QN_BUILD_DIR=" + buildDir(),
                               std::string("QN_RUN_STANDINS=") + (runCommandStandIns ? "1" : "0"),
                               "ORVANE_ROOT=" + root_.path(), "ORVANE_BOARD=sim", "bash",
                               QN_SOURCE_DIR "/scripts/run.sh"},
      root_.real("/tmp/run.out"));
  // The wait also ends when the script dies, so a failed start does not use up the deadline; the
  // second running check then turns that case into a failure.
  if (!waitUntil(
          "the run command's last start line",
          [&] {
            return output().find("Press Ctrl-C to stop the unit.") != std::string::npos ||
                   !run_->running();
          },
          deadline) ||
      !run_->running()) {
    failure_ = "run command: " + output();
    return false;
  }
  std::vector<std::string> codecArgs{"--allow", NetUnit::kTestSubnet};
  for (const std::string& text : codecTexts) codecArgs.insert(codecArgs.end(), {"--text", text});
  codec_ =
      std::make_unique<StandIn>("codec", root_.real("/tmp/codec.jsonl"), NetUnit::kCodecControl,
                                codecArgs, root_.real("/tmp/codec.out"));
  if (!runCommandStandIns) {
    netkeeper_ = std::make_unique<StandIn>("netkeeper", root_.real("/tmp/netkeeper.jsonl"),
                                           NetUnit::kNetkeeperControl, std::vector<std::string>{},
                                           root_.real("/tmp/netkeeper.out"));
  }
  if (!codec_->waitReady() || (netkeeper_ && !netkeeper_->waitReady())) {
    failure_ =
        "stand-ins: " + root_.readFile("/tmp/codec.out") + root_.readFile("/tmp/netkeeper.out");
    return false;
  }
  return true;
}

std::string RunUnit::output() const { return root_.readFile("/tmp/run.out"); }

std::string RunUnit::installed(const std::string& program) const {
  return root_.real("/flash/dovuvez/current/bin/" + program);
}

pid_t RunUnit::pidOf(const std::string& program) const {
  std::istringstream lines(output());
  // The opening bracket in the prefix ends the name, so one program cannot match a longer name.
  // The line "started: core (pid 412)" leaves "412)", which stol reads as 412.
  const std::string head = "started: " + program + " (pid ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(head, 0) == 0) return static_cast<pid_t>(std::stol(line.substr(head.size())));
  }
  return -1;
}

int RunUnit::stop(std::chrono::milliseconds deadline) {
  if (!run_) return -1;
  (void)run_->signal(SIGTERM);
  const int status = run_->wait(deadline);
  // The sweep finds pids in the script's output file, so it has to run before a restart renames
  // that file.
  endLeftovers();
  return status;
}

int RunUnit::waitEnd(std::chrono::milliseconds deadline) {
  if (!run_) return -1;
  const int status = run_->wait(deadline);
  endLeftovers();
  return status;
}

void RunUnit::endLeftovers() {
  // A program the run command started is its child, not ours: should the command have
  // ended without it, it ends here (only while it still runs its installed copy).
  const std::string bin = std::filesystem::canonical(root_.path()).string() + "/flash/";
  for (const std::string& program : programs()) {
    const pid_t pid = pidOf(program);
    std::error_code ec;
    const std::string exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    // A pid of -1 must not reach kill, where it would mean every process that may be signalled.
    // The path check spares an unrelated process that has since been given the same pid.
    if (pid > 0 && !ec && exe.rfind(bin, 0) == 0) (void)kill(pid, SIGKILL);
  }
}

bool RunUnit::restart(std::chrono::milliseconds deadline) {
  // Stop comes first, while the output file still has its usual name. The status is judged only
  // after the renaming, so the old records are kept even when the restart is given up.
  const int status = stop();
  ++runs_;
  // The stand-ins append to their records: a fresh record for the new run, so that
  // "ready" and what they receive are the new run's.
  netkeeper_.reset();
  codec_.reset();
  tessline_.reset();
  const std::string run = "." + std::to_string(runs_);
  for (const char* file :
       {"/tmp/run.out", "/tmp/tessline.jsonl", "/tmp/codec.jsonl", "/tmp/netkeeper.jsonl"}) {
    std::error_code ec;
    std::filesystem::rename(root_.real(file), root_.real(file + run), ec);
  }
  if (status != 0) {
    failure_ = "the stop before the restart: exit status " + std::to_string(status) + "\n" +
               root_.readFile("/tmp/run.out" + run);
    return false;
  }
  return start(deadline);
}

pid_t RunUnit::spawnInside(const std::vector<std::string>& argv, const std::string& outputFile) {
  // The scope need only span the spawn, since a child keeps the namespaces it was started in.
  UnitNamespace::Scope inside(space_);
  return spawn(argv, outputFile.c_str(), true);
}

std::string RunUnit::shell(const std::string& line, int* status) {
  // Each call gets its own numbered file, so earlier shell output stays in the root; the read
  // below relies on the same count.
  const std::string out = root_.real("/tmp/shell." + std::to_string(++shells_) + ".out");
  const pid_t pid = spawnInside({installed("shell"), "-cmd", line}, out);
  // Gives -1 when the shell could not be started.
  const int rc = pid < 0 ? -1 : waitChild(pid, std::chrono::seconds(30));
  if (status != nullptr) *status = rc;
  return root_.readFile("/tmp/shell." + std::to_string(shells_) + ".out");
}

}  // namespace qntest
