// The hub's round trip from outside: the built core program, started on a unit root of
// its own, beside a bare relay program (a blocking receive and a send per datagram, a
// process of its own started from this benchmark), each carrying the very same 16-byte
// core-link datagrams between the same two plain ends of this process: one datagram
// under way. Both run in the benchmark's own private network, where the core's port is
// the benchmark's; both inherit the benchmark's CPUs (pin with taskset). Interleaved
// rounds, summed up side by side. Run by hand.
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/common/SharedNames.h"
#include "bench/support/LinkEnd.h"
#include "bench/support/SideBySide.h"
#include "support/CoreUnit.h"

namespace {

constexpr int kRounds = 15;
constexpr int64_t kWaitUs = 1'000'000;
constexpr uint16_t kHubPort = 7999;
constexpr uint16_t kRelayPort = 7000;
constexpr const char* kRelayArg = "--bare-relay";

// The bare relay: one socket on port, each datagram from end a's port to b, every
// other one to a. Never returns.
[[noreturn]] void bareRelay(uint16_t port, uint16_t a, uint16_t b) {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_port = htons(port);
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) _exit(1);
  sockaddr_in toA = self;
  toA.sin_port = htons(a);
  sockaddr_in toB = self;
  toB.sin_port = htons(b);
  static uint8_t buffer[70008];
  for (;;) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n =
        recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n <= 0) continue;
    const sockaddr_in& to = from.sin_port == toA.sin_port ? toB : toA;
    (void)sendto(s, buffer, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
  }
}

// The core and the relay with their ends, for the whole run.
struct Bench {
  std::unique_ptr<qntest::CoreUnit> unit;
  benchsupport::LinkEnd hubA;
  benchsupport::LinkEnd hubB;
  benchsupport::LinkEnd relayA;
  benchsupport::LinkEnd relayB;
  std::unique_ptr<qntest::Program> relay;
  std::string failure;

  Bench() {
    unit = std::make_unique<qntest::CoreUnit>();
    const QNTsockAddr hub = QNTsockAddr::loopbackIPv4(kHubPort);
    bool attached = false;
    for (int tries = 0; tries < 50 && !attached; ++tries) {
      attached = hubA.attach(hub, QNNclientType::kUI);
      if (!attached) usleep(100'000);
    }
    if (!attached || !hubB.attach(hub, QNNclientType::kHTML)) {
      failure = "cannot attach to the core: " + unit->output();
      return;
    }
    hubA.aim(hub, QNNclientType::kUI, QNNclientType::kHTML);
    hubB.aim(hub, QNNclientType::kHTML, QNNclientType::kUI);
    relay = std::make_unique<qntest::Program>(
        "/proc/self/exe",
        std::vector<std::string>{kRelayArg, std::to_string(relayA.address().port()),
                                 std::to_string(relayB.address().port())},
        unit->root().path() + "/relay.out");
    const QNTsockAddr relayAddress = QNTsockAddr::loopbackIPv4(kRelayPort);
    relayA.aim(relayAddress, QNNclientType::kUI, QNNclientType::kHTML);
    relayB.aim(relayAddress, QNNclientType::kHTML, QNNclientType::kUI);
    // Up once a datagram comes back through it.
    for (int tries = 0; tries < 50; ++tries) {
      relayA.send();
      if (relayB.receive(100'000) > 0) return;
    }
    failure = "the bare relay does not pass datagrams";
  }
};
Bench* bench = nullptr;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kRelayArg) == 0)
    bareRelay(kRelayPort, static_cast<uint16_t>(std::stoi(argv[2])),
              static_cast<uint16_t>(std::stoi(argv[3])));
  if (!qntest::insidePrivateNetwork())
    return qntest::runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(900)) == 0 ? 0 : 1;
  // The ends bind to the loopback before the core unit would bring it up.
  if (!qntest::bringLoopbackUp()) return 1;
  Bench setup;
  if (!setup.failure.empty()) {
    std::fprintf(stderr, "%s\n", setup.failure.c_str());
    return 1;
  }
  bench = &setup;
  sidebyside::registerPair(
      "roundTrip", "core",
      [](benchmark::State& s) { benchsupport::bounce(s, bench->hubA, bench->hubB, kWaitUs); },
      "bareRelay",
      [](benchmark::State& s) { benchsupport::bounce(s, bench->relayA, bench->relayB, kWaitUs); })
      .both([](auto* b) { b->UseRealTime(); });
  const int status = sidebyside::runMain(argc, argv, kRounds);
  bench = nullptr;
  return status;
}
