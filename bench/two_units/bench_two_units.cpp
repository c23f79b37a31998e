// Two whole units on the test harness (every program, the stand-ins, a veth pair), run
// by hand as root: `build/bench/bench_two_units` (it runs itself again in a private
// network of its own).
//
//  * CallSetup: from the call command at the caller's core to the connected broadcast on
//    both units, autoanswer on, A and B calling in turn; hung up outside the timing.
//  * QueryReady / UdpEcho: from the capture on A's end of the veth, the time from A's
//    QUERY to the other's READY (through its codec stand-in, core, telephony, core and
//    stand-in)
//    beside a bare UDP echo (socat in B's namespace) over the same veth.
//  * RepeatPacing: the spacing of the engine's repeats on the wire: QUERY to a unit that
//    never answers (1 s) and BYE to a unit that no longer hears (0.5 s, read once A has
//    given up, some seconds after it reported the end).
//  * IdleCpu: the CPU share of telephony and hardware of both units over 10 s idle.
#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <numeric>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/telephony/base/RvcpProtocol.h"
#include "scenarios/TwoUnits.h"
#include "support/CoreUnit.h"

namespace {

using namespace qntest;
using namespace qntest::scenario;

constexpr uint16_t kEchoPort = 7777;

TwoUnits* units = nullptr;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// One call, from A on even rounds and from B on odd ones (calls from one side back to
// back can meet a late BYE of the call before: see the soak's QN_SOAK_ONE_WAY).
std::vector<Datagram> since(size_t mark);

bool oneCall(int round, double* seconds) {
  const bool fromA = round % 2 == 0;
  UnitDriver& caller = fromA ? *units->driverA : *units->driverB;
  UnitDriver& callee = fromA ? *units->driverB : *units->driverA;
  const auto start = std::chrono::steady_clock::now();
  if (!caller.send(39, callCommand(kCall, addressUri(fromA ? kAddressB : kAddressA))) ||
      !waitState(caller, kConnected, nullptr, 10s) || !waitState(callee, kConnected, nullptr, 10s))
    return false;
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return caller.send(39, callCommand(kHangUp)) && waitState(caller, kIdle, nullptr, 10s) &&
         waitState(callee, kIdle, nullptr, 10s);
}

void CallSetup(benchmark::State& state) {
  const size_t mark = units->wire().size();
  int round = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!oneCall(round++, &seconds)) {
      units->dump();
      state.SkipWithError("a call did not connect or end");
      return;
    }
    state.SetIterationTime(seconds);
  }
  // The QUERY-to-READY round trips of these calls, from the capture (either way).
  const std::vector<Datagram> wire = since(mark);
  std::vector<double> trips;
  double queryAt = -1;
  for (const Datagram& d : wire) {
    if (d.type == rvcp::kQuery) queryAt = d.time;
    if (d.type == rvcp::kReady && queryAt >= 0) {
      trips.push_back((d.time - queryAt) * 1e6);
      queryAt = -1;
    }
  }
  state.counters["query_ready_us_median"] = median(trips);
  state.counters["query_ready_us_p90"] = percentile(trips, 0.9);
  state.counters["round_trips"] = static_cast<double>(trips.size());
}

void UdpEcho(benchmark::State& state) {
  pid_t echo = -1;
  {
    UnitNamespace::Scope inB(units->b.space());
    echo = spawn({"socat", "UDP4-LISTEN:" + std::to_string(kEchoPort) + ",reuseaddr", "PIPE"},
                 nullptr, true);
  }
  const size_t mark = units->wire().size();
  int fd = -1;
  {
    UnitNamespace::Scope inA(units->a.space());
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kEchoPort);
  to.sin_addr.s_addr = htonl(kAddressB);
  timeval limit{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  char buffer[64];
  int lost = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    sendto(fd, "echo", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (recv(fd, buffer, sizeof buffer, 0) <= 0) ++lost;
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  close(fd);
  const std::vector<Datagram> wire = since(mark);
  std::vector<double> trips;
  double sentAt = -1;
  for (const Datagram& d : wire) {
    if (d.destinationPort == kEchoPort && d.source == kTextA) sentAt = d.time;
    if (d.sourcePort == kEchoPort && d.source == kTextB && sentAt >= 0) {
      trips.push_back((d.time - sentAt) * 1e6);
      sentAt = -1;
    }
  }
  state.counters["echo_us_median"] = median(trips);
  state.counters["echo_us_p90"] = percentile(trips, 0.9);
  state.counters["lost"] = lost;
  if (echo > 0) {
    kill(echo, SIGTERM);
    waitChild(echo, std::chrono::seconds(5));
  }
}

// The gaps between datagrams of one type and source towards one destination.
std::vector<double> gaps(const std::vector<Datagram>& wire, int type, const std::string& from,
                         const std::string& to) {
  std::vector<double> out;
  double last = -1;
  for (const Datagram& d : wire) {
    if (d.type != type || d.source != from || d.destination != to) continue;
    if (last >= 0) out.push_back(d.time - last);
    last = d.time;
  }
  return out;
}

// The datagrams captured since the mark (a size of an earlier wire()).
std::vector<Datagram> since(size_t mark) {
  std::vector<Datagram> wire = units->wire();
  wire.erase(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(std::min(mark, wire.size())));
  return wire;
}

void RepeatPacing(benchmark::State& state) {
  for (auto _ : state) {
    // A unit that is never there: its address answers no one (a fixed neighbour, so that
    // the datagrams leave A).
    units->a.space().run(
        {"ip", "neigh", "replace", "10.99.0.3", "lladdr", "02:00:00:00:99:03", "dev", "eth0"});
    size_t mark = units->wire().size();
    units->driverA->send(39, callCommand(kCall, "rvcpd:10.99.0.3"));
    waitState(*units->driverA, kIdle, nullptr, 30s);
    const std::vector<double> query = gaps(since(mark), rvcp::kQuery, kTextA, "10.99.0.3");
    state.counters["query_repeat_s_median"] = median(query);
    state.counters["query_repeats"] = static_cast<double>(query.size());

    // A connected call whose other unit stops hearing A (A's datagrams go to a MAC
    // address nobody has): A's BYE goes again and again until A gives up.
    units->driverA->send(39, callCommand(kCall, addressUri(kAddressB)));
    waitState(*units->driverA, kConnected, nullptr, 10s);
    waitState(*units->driverB, kConnected, nullptr, 10s);
    units->a.space().run(
        {"ip", "neigh", "replace", kTextB, "lladdr", "02:00:00:00:99:03", "dev", "eth0"});
    mark = units->wire().size();
    units->driverA->send(39, callCommand(kHangUp));
    waitState(*units->driverA, kIdle, nullptr, 30s);
    // A's core reports the end at the hang-up; the BYE repeats (ten in all, half a second
    // apart) go on after that until A gives up, so the capture is read only then.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    const std::vector<double> bye = gaps(since(mark), rvcp::kBye, kTextA, kTextB);
    units->a.space().run(
        {"ip", "neigh", "replace", kTextB, "lladdr", "02:00:00:00:99:02", "dev", "eth0"});
    units->driverB->send(39, callCommand(kHangUp));
    waitState(*units->driverB, kIdle, nullptr, 30s);
    state.counters["bye_repeat_s_median"] = median(bye);
    state.counters["bye_repeat_s_max"] =
        bye.empty() ? 0 : *std::max_element(bye.begin(), bye.end());
    state.counters["bye_repeats"] = static_cast<double>(bye.size());
  }
}

void IdleCpu(benchmark::State& state) {
  const long hz = sysconf(_SC_CLK_TCK);
  for (auto _ : state) {
    const std::vector<std::pair<const char*, pid_t>> programs = {
        {"telephony_a", units->a.pidOf("telephony")},
        {"hardware_a", units->a.pidOf("hardware")},
        {"telephony_b", units->b.pidOf("telephony")},
        {"hardware_b", units->b.pidOf("hardware")}};
    std::vector<long> before;
    for (const auto& p : programs) before.push_back(TwoUnits::cpuTicks(p.second));
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));  // the idle period measured
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (size_t i = 0; i < programs.size(); ++i)
      state.counters[std::string(programs[i].first) + "_cpu_pct"] =
          100.0 * static_cast<double>(TwoUnits::cpuTicks(programs[i].second) - before[i]) /
          static_cast<double>(hz) / seconds;
  }
}

BENCHMARK(CallSetup)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(UdpEcho)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(RepeatPacing)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(IdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (!insidePrivateNetwork())
    return runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(900)) == 0 ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  TwoUnits two;
  UnitSetup setupA{"studio-a", "public", "", {"G.722", "PCM"}, true};
  UnitSetup setupB{"studio-b", "public", "", {"PCM", "G.722"}, true};
  if (!two.up(setupA, setupB)) {
    std::fprintf(stderr, "the two units did not start\n");
    return 1;
  }
  units = &two;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  units = nullptr;
  return 0;
}
