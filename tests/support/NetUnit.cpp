#include "support/NetUnit.h"

#include <cstdio>

#include "support/LogServerPeer.h"

namespace qntest {

namespace {

// A stand-in's start under the suite's system-call tracer on a loaded machine can take
// well over the usual ten seconds.
constexpr std::chrono::seconds kStandInStart{30};

}  // namespace

NetUnit::NetUnit() = default;

NetUnit::~NetUnit() { stop(); }

// After a failure the programs already started keep running until stop() or the destructor, so
// their files can still be read. Engine::none skips startEngine, withoutLogServer runs it without
// the log server, and only whole goes on to startHardware.
bool NetUnit::start(const std::vector<std::string>& codecArgs, Engine engine) {
  if (!space_.ready()) {
    failure_ = "no namespace";
    return false;
  }
  // Held until start() returns, because startEngine, startHardware and the functions they call do
  // not enter the namespace themselves.
  UnitNamespace::Scope inside(space_);
  core_ = std::make_unique<CoreUnit>();
  // Assigned rather than appended, so a new start forgets the pids of the previous run; stop()
  // leaves the list as it is.
  pids_ = {{"core", core_->program().pid()}};
  if (engine != Engine::none && !startEngine(engine != Engine::withoutLogServer)) return false;
  std::vector<std::string> args{"--allow", kTestSubnet};
  args.insert(args.end(), codecArgs.begin(), codecArgs.end());
  codec_ = std::make_unique<StandIn>("codec", core_->root().real("/tmp/codec.jsonl"), kCodecControl,
                                     args, core_->root().real("/tmp/codec.out"));
  if (!codec_->waitReady(kStandInStart)) {
    failure_ = "codec: " + core_->root().readFile("/tmp/codec.out");
    return false;
  }
  netkeeper_ = std::make_unique<StandIn>("netkeeper", core_->root().real("/tmp/netkeeper.jsonl"),
                                         kNetkeeperControl, std::vector<std::string>{},
                                         core_->root().real("/tmp/netkeeper.out"));
  if (!netkeeper_->waitReady(kStandInStart)) {
    failure_ = "netkeeper: " + core_->root().readFile("/tmp/netkeeper.out");
    return false;
  }
  return engine != Engine::whole || startHardware();
}

// The daemon must be ready first, because hardware's link is confirmed from the daemon's side:
// success means its record shows a "log" event with the text "connected". On failure both pointers
// keep what was started, and the caller owns it.
bool startDaemonAndHardware(const UnitRoot& root, std::unique_ptr<StandIn>& daemon,
                            std::unique_ptr<Program>& hardware, std::string& failure) {
  daemon = std::make_unique<StandIn>("tessline", root.real("/tmp/tessline.jsonl"),
                                     NetUnit::kTesslineControl, std::vector<std::string>{},
                                     root.real("/tmp/tessline.out"));
  if (!daemon->waitReady(kStandInStart)) {
    failure = "tessline: " + root.readFile("/tmp/tessline.out");
    return false;
  }
  hardware = std::make_unique<Program>(
      programPath("hardware"), std::vector<std::string>{"-log", "conso", "-logudp", "127.0.0.1"},
      root.real("/var/log/hardware.out"));
  if (!daemon->waitFor({{"event", "\"log\""}, {"text", "\"connected\""}}, 1,
                       std::chrono::seconds(10))) {
    failure = "hardware: " + root.readFile("/var/log/hardware.out");
    return false;
  }
  return true;
}

// Inside the namespace, waited for until hardware linked to both the hub and the daemon.
bool NetUnit::startHardware() {
  const bool started = startDaemonAndHardware(core_->root(), tessline_, hardware_, failure_);
  // hardware_ is still null if the daemon failed; if only the link failed, the process exists and
  // its pid is recorded all the same.
  if (hardware_ != nullptr) pids_.emplace_back("hardware", hardware_->pid());
  return started;
}

pid_t NetUnit::pidOf(const std::string& program) const {
  for (const auto& [name, pid] : pids_)
    if (name == program) return pid;
  return -1;
}

bool NetUnit::startLogServer() {
  // The real log server, quiet, in the foreground with its input at the end.
  engine_.push_back(std::make_unique<Program>(programPath("tracestore"), std::vector<std::string>{},
                                              core_->root().real("/var/log/tracestore.out")));
  // A held port is the sign of readiness here, as the log server is not looked for on the hub like
  // the other engine programs.
  if (!waitForLogPort(std::chrono::seconds(10))) {
    failure_ = "log server: " + core_->root().readFile("/var/log/tracestore.out");
    return false;
  }
  return true;
}

// Inside the namespace: storage, the log server, telephony, each waited for.
bool NetUnit::startEngine(bool logServer) {
  // Created before the first engine program, since the presence of storage, ui and telephony is
  // checked through it.
  watch_ = std::make_unique<UnitDriver>();
  const std::vector<std::string> logArgs{"-log", "conso", "-logudp", "127.0.0.1"};
  engine_.push_back(std::make_unique<Program>(programPath("storage"), logArgs,
                                              core_->root().real("/var/log/storage.out")));
  pids_.emplace_back("storage", engine_.back()->pid());
  if (!watch_->attached() || !watch_->waitPresent(kStorageType)) {
    failure_ = "storage: " + core_->root().readFile("/var/log/storage.out");
    return false;
  }
  // The front panel is optional and comes after storage, but before the log server and telephony.
  if (frontPanel && !startUi(logArgs)) return false;
  if (logServer && !startLogServer()) return false;
  engine_.push_back(std::make_unique<Program>(programPath("telephony"),
                                              std::vector<std::string>{"-core", "127.0.0.1"},
                                              core_->root().real("/var/log/telephony.out")));
  pids_.emplace_back("telephony", engine_.back()->pid());
  if (!watch_->waitPresent(kTelephonyType)) {
    failure_ = "telephony: " + core_->root().readFile("/var/log/telephony.out");
    return false;
  }
  return true;
}

// Inside the namespace: ui on the unit's board, waited for until it is on the hub.
bool NetUnit::startUi(const std::vector<std::string>& logArgs) {
  engine_.push_back(
      std::make_unique<Program>(programPath("ui"), logArgs, core_->root().real("/var/log/ui.out")));
  pids_.emplace_back("ui", engine_.back()->pid());
  if (!watch_->waitPresent(kUiType)) {
    failure_ = "ui: " + core_->root().readFile("/var/log/ui.out");
    return false;
  }
  return true;
}

std::unique_ptr<QNTudpClient> NetUnit::attach(int type) {
  // The namespace is needed only while the client is made: on Linux a socket stays in the network
  // namespace it was created in. core_ must exist, so call this between start() and stop().
  UnitNamespace::Scope inside(space_);
  return core_->attach(type);
}

std::unique_ptr<UnitDriver> NetUnit::driver() {
  UnitNamespace::Scope inside(space_);
  return std::make_unique<UnitDriver>();
}

// Hardware goes first and core last, so no program outlives one that was started before it. The
// engine list is emptied from the back for the same reason, as clear() promises no order.
// Resetting an empty pointer does nothing, so stop() may be called twice or after a partial start.
void NetUnit::stop() {
  hardware_.reset();
  tessline_.reset();
  netkeeper_.reset();
  codec_.reset();
  while (!engine_.empty()) engine_.pop_back();
  watch_.reset();
  core_.reset();
}

namespace {

std::string mac(uint8_t host) {
  char text[32];
  // The host number is in hexadecimal here but in decimal in the IPv4 address: host 10 ends in 0a
  // here and in 10 there.
  std::snprintf(text, sizeof text, "02:00:00:00:99:%02x", host);
  return text;
}

}  // namespace

// Creates a veth pair with one end placed directly in each namespace, which is why both ends can
// be called eth0. The host numbers must differ, because each end's MAC and IPv4 address are built
// from them within one /24 subnet.
bool joinSpaces(UnitNamespace& a, uint8_t hostA, UnitNamespace& b, uint8_t hostB) {
  const pid_t add = spawn({"ip", "link", "add", "eth0", "netns", std::to_string(a.holder()),
                           "address", mac(hostA), "type", "veth", "peer", "name", "eth0", "netns",
                           std::to_string(b.holder()), "address", mac(hostB)},
                          nullptr, true);
  if (add < 0 || waitChild(add, std::chrono::seconds(20)) != 0) return false;
  for (auto [space, host] : {std::pair<UnitNamespace*, uint8_t>{&a, hostA}, {&b, hostB}}) {
    const std::string address = "10.99.0." + std::to_string(host) + "/24";
    if (space->run({"ip", "addr", "add", address, "dev", "eth0"}) != 0) return false;
    if (space->run({"ip", "link", "set", "eth0", "up"}) != 0) return false;
  }
  return true;
}

// Like joinSpaces, but one end stays in the caller's current namespace, so its commands are
// spawned directly while the other end is configured through other.run. The caller must not
// already have an eth0.
bool joinHere(uint8_t hostHere, UnitNamespace& other, uint8_t hostOther) {
  auto here = [](const std::vector<std::string>& argv) {
    const pid_t pid = spawn(argv, nullptr, true);
    return pid >= 0 && waitChild(pid, std::chrono::seconds(20)) == 0;
  };
  if (!here({"ip", "link", "add", "eth0", "address", mac(hostHere), "type", "veth", "peer", "name",
             "eth0", "netns", std::to_string(other.holder()), "address", mac(hostOther)}))
    return false;
  const std::string address = "10.99.0." + std::to_string(hostHere) + "/24";
  if (!here({"ip", "addr", "add", address, "dev", "eth0"}) ||
      !here({"ip", "link", "set", "eth0", "up"}))
    return false;
  return other.run({"ip", "addr", "add", "10.99.0." + std::to_string(hostOther) + "/24", "dev",
                    "eth0"}) == 0 &&
         other.run({"ip", "link", "set", "eth0", "up"}) == 0;
}

// Uses only the two units' namespaces, not the programs running in them.
bool joinUnits(NetUnit& a, uint8_t hostA, NetUnit& b, uint8_t hostB) {
  return joinSpaces(a.space(), hostA, b.space(), hostB);
}

}  // namespace qntest
