// Small messages between two ends through the hub's server and dispatcher (relayed by
// client type) on the core's select loop, beside the same datagrams through a bare relay
// thread (a blocking receive and a send per datagram): round trips of one message, and a
// flood with 32 messages in flight. The ends are the same plain sockets on both sides,
// and each side's relaying thread and ends keep a CPU of their own (--unpinned leaves
// the placement to the scheduler). Interleaved rounds, summed up side by side; a direct
// exchange between two sockets shows the floor of a round trip, and the same round trips
// through the hub with the client library's ends show what the library's ends add. Run
// by hand; the hub listens on a free loopback port.
//
// Then the variable store under many updates: one client sends message 15 with ten
// plain items, one after the other as soon as a watching client has received the
// previous one, to a hub with six other attached clients; beside it a message of the
// same size under a code the hub only passes on, so that the difference is the
// store's cost. Corrected updates (a busy SIP port) and the replies to message 17 are
// timed the same way. Run by hand; the hub listens on a free loopback port, and the
// port checks probe the machine's real ports.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/corelink/QNTudpcommHeader.h"
#include "QNFTlib/corelink/QNTudpcommMsg.h"
#include "QNFTlib/hub/QNTudpServer.h"
#include "QNFTlib/net/QNTudpSocket.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "app/common/IPClogger.h"
#include "app/common/SharedNames.h"
#include "app/common/SysvarTable.h"
#include "app/core/server/MyServer.h"
#include "bench/support/LinkEnd.h"
#include "bench/support/SideBySide.h"
#include "platform/board/Board.h"
#include "tests/support/HeldPort.h"

namespace {

using benchsupport::LinkEnd;
using QNNclientType::kCodec;
using QNNclientType::kHardware;
using QNNclientType::kHTML;
using QNNclientType::kShell;
using QNNclientType::kStorage;
using QNNclientType::kTelephony;
using QNNclientType::kUI;
constexpr int64_t kWaitUs = 1'000'000;
constexpr int kInFlight = 32;
constexpr int kRounds = 7;

// Off with --unpinned: every thread may then run on any of the allowed CPUs.
bool pinThreads = true;

// The CPUs the process may run on, as taskset gave them, read before any thread is
// pinned.
const cpu_set_t& allowedCpus() {
  static const cpu_set_t cpus = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) CPU_ZERO(&set);
    return set;
  }();
  return cpus;
}

// Pins the calling thread to the index-th (modulo their count) of two or more allowed
// CPUs, so that on both sides of a pair the relaying thread and the ends each keep a
// CPU of their own and the scheduler's placement does not decide the figure. The
// thread may use all allowed CPUs again when the pin ends.
class Pinned {
 public:
  explicit Pinned(int index) {
    const cpu_set_t& all = allowedCpus();
    const int count = CPU_COUNT(&all);
    if (count < 2 || !pinThreads) return;
    int wanted = index % count;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &all) || wanted-- > 0) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      pinned_ = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
      return;
    }
  }
  ~Pinned() {
    if (pinned_) (void)pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &allowedCpus());
  }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;

 private:
  bool pinned_ = false;
};
constexpr int kRelayCpu = 0;
constexpr int kEndsCpu = 1;

// A datagram too short for a header: the hub drops it, the relay passes it on; either
// way the receiving thread wakes and sees that it is to stop.
void wake(const QNTsockAddr& address) {
  QNTudpSocket socket;
  socket.openTo(address);
  socket.sendDatagram("x", 1);
}

class RunningHub {
 public:
  RunningHub() {
    char root[] = "/tmp/bench-core-XXXXXX";
    rootPath_ = mkdtemp(root);
    platform::setUnitRoot(rootPath_);
    server_ = std::make_unique<MyServer>(0, log_);
    (void)server_->listen(0);
    port_ = server_->socket().getLocalAddr().port();
    // As the core runs it: receiver and five-second timer on one select loop.
    thread_ = std::thread([this] {
      Pinned cpu(kRelayCpu);
      QNTselFDSET loop;
      loop.addRcv(server_.get(), server_->socket().descriptor());
      loop.addTim(server_.get(), QNFtickUs() + MyServer::kTimerPeriodUs);
      (void)QNTselLoop(loop).runUntil([this] { return stop_.load(); });
    });
  }
  ~RunningHub() {
    stop_ = true;
    wake(address());
    thread_.join();
    server_.reset();
    std::filesystem::remove_all(rootPath_);
  }
  QNTsockAddr address() const { return QNTsockAddr::loopbackIPv4(port_); }

 private:
  std::string rootPath_;
  IPClogger log_{"Core"};
  std::unique_ptr<MyServer> server_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Round trips of one datagram between two ends.
void bounce(benchmark::State& state, LinkEnd& a, LinkEnd& b) {
  Pinned cpu(kEndsCpu);
  benchsupport::bounce(state, a, b, kWaitUs);
}

// kInFlight datagrams kept under way, half of them each way: each one received is
// answered by a new one, so the relay always has a queue to work through.
void flood(benchmark::State& state, LinkEnd& a, LinkEnd& b) {
  Pinned cpu(kEndsCpu);
  for (int i = 0; i < kInFlight / 2; ++i) {
    a.send();
    b.send();
  }
  for (auto _ : state) {
    if (b.receive(kWaitUs) <= 0) state.SkipWithError("lost on the way there");
    b.send();
    if (a.receive(kWaitUs) <= 0) state.SkipWithError("lost on the way back");
    a.send();
  }
  while (a.receive(50'000) > 0 || b.receive(50'000) > 0) {}
  state.SetItemsProcessed(state.iterations() * 2);
}

// Two ends attached to the hub (as ui and html), and what to run over them.
template <class Exchange>
void throughHub(benchmark::State& state, Exchange exchange) {
  RunningHub hub;
  LinkEnd a;
  LinkEnd b;
  if (!a.attach(hub.address(), kUI) || !b.attach(hub.address(), kHTML)) {
    state.SkipWithError("cannot attach to the hub");
    return;
  }
  a.aim(hub.address(), kUI, kHTML);
  b.aim(hub.address(), kHTML, kUI);
  exchange(state, a, b);
}

void roundTripsDirect(benchmark::State& state) {
  LinkEnd a;
  LinkEnd b;
  a.aim(b.address(), kUI, kHTML);
  b.aim(a.address(), kHTML, kUI);
  bounce(state, a, b);
}

// The floor for any relay in a thread of its own: a thread that only receives on one
// socket and passes each datagram on to the other end through a socket of that end, as
// the hub does, without a header, a client table or a handler.
class PlainRelay {
 public:
  // Passes datagrams from end a to end b and the others back to a.
  PlainRelay(const QNTsockAddr& a, const QNTsockAddr& b) {
    a_.copy(a);
    toA_.openTo(a);
    toB_.openTo(b);
    // Without its socket the relay passes nothing and the benchmark's round trips time out.
    (void)in_.bindAddr(QNTsockAddr::loopbackIPv4(0), false);
    thread_ = std::thread([this] {
      Pinned cpu(kRelayCpu);
      std::vector<uint8_t> buffer(QNTudpcommHeader::kSize + QNTudpServer::kMaxReceivedPayload);
      while (!stop_) {
        const int n = in_.receiveDatagram(buffer.data(), static_cast<int>(buffer.size()), -1);
        if (n <= 0) continue;
        QNTudpSocket& out = in_.lastSender().port() == a_.port() ? toB_ : toA_;
        out.sendDatagram(buffer.data(), n);
      }
    });
  }
  ~PlainRelay() {
    stop_ = true;
    wake(address());
    thread_.join();
  }
  QNTsockAddr address() const { return in_.getLocalAddr(); }

 private:
  QNTudpSocket in_;
  QNTudpSocket toA_;
  QNTudpSocket toB_;
  QNTsockAddr a_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Two ends joined through a plain relay, and what to run over them.
template <class Exchange>
void throughPlainRelay(benchmark::State& state, Exchange exchange) {
  LinkEnd a;
  LinkEnd b;
  PlainRelay relay(a.address(), b.address());
  a.aim(relay.address(), kUI, kHTML);
  b.aim(relay.address(), kHTML, kUI);
  exchange(state, a, b);
}

// The same message as the plain ends send, from the client library's end.
void sendSmall(QNTudpClient& client, int destination) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putU32(999).putU32(1);
  (void)msg.send(destination);
}

// Two clients attached to the hub, their greetings read.
struct HubPair {
  bool attach(const QNTsockAddr& hub) {
    if (a.connect(hub, kUI, kWaitUs) != 0 || b.connect(hub, kHTML, kWaitUs) != 0) return false;
    while (a.waitMsg(50'000) > 0) {}
    while (b.waitMsg(50'000) > 0) {}
    return true;
  }
  QNTudpClient a;
  QNTudpClient b;
};

// Round trips through the hub as the unit's processes make them, with the client
// library's ends.
void roundTripsOfClientLibrary(benchmark::State& state) {
  RunningHub hub;
  HubPair ends;
  if (!ends.attach(hub.address())) {
    state.SkipWithError("cannot attach to the hub");
    return;
  }
  Pinned cpu(kEndsCpu);
  for (auto _ : state) {
    sendSmall(ends.a, kHTML);
    if (ends.b.waitMsg(kWaitUs) <= 0) state.SkipWithError("lost on the way there");
    sendSmall(ends.b, kUI);
    if (ends.a.waitMsg(kWaitUs) <= 0) state.SkipWithError("lost on the way back");
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void roundTripsThroughHub(benchmark::State& state) { throughHub(state, bounce); }
void floodThroughHub(benchmark::State& state) { throughHub(state, flood); }

void drainGreeting(QNTudpClient& client) {
  while (client.waitMsg(50'000) > 0) {}
}

// A hub with storage's first set taken and seven clients: the sender (ui), the
// watcher (html) and five others that a thread of their own keeps reading.
class StoreUnderLoad {
 public:
  StoreUnderLoad() {
    for (int type : {kStorage, kUI, kHTML, kHardware, kCodec, kTelephony, kShell}) {
      auto client = std::make_unique<QNTudpClient>();
      if (client->connect(hub_.address(), type, kWaitUs) != 0) return;
      clients_.push_back(std::move(client));
    }
    QNTudpClient::TxMsg& set = storage().newMsg();
    set.putU32(15).putU32(35).putU32('u').putU32(5062);
    (void)set.send(0);
    for (auto& client : clients_) drainGreeting(*client);
    drainer_ = std::thread([this] {
      while (!stop_) {
        for (size_t i = 3; i < clients_.size(); ++i) clients_[i]->waitMsg(200);
        clients_[0]->waitMsg(200);
      }
    });
    ready_ = true;
  }
  ~StoreUnderLoad() {
    stop_ = true;
    if (drainer_.joinable()) drainer_.join();
  }
  bool ready() const { return ready_; }
  QNTudpClient& storage() { return *clients_[0]; }
  QNTudpClient& sender() { return *clients_[1]; }
  QNTudpClient& watcher() { return *clients_[2]; }

 private:
  RunningHub hub_;
  std::vector<std::unique_ptr<QNTudpClient>> clients_;
  std::atomic<bool> stop_{false};
  std::thread drainer_;
  bool ready_ = false;
};

// Ten plain number items (ids 40 to 49, each with its type letter), or with the SIP
// port's item first in place of the tenth; the values change with n, so that each
// update is a change.
void putUpdate(QNTudpcommMsg& msg, uint32_t code, uint32_t n, int sipPort) {
  msg.putU32(code);
  int first = 40;
  if (sipPort > 0) {
    msg.putU32(35).putU32('u').putU32(static_cast<uint32_t>(sipPort));
    ++first;
  }
  for (int id = first; id < 50; ++id)
    msg.putU32(static_cast<uint32_t>(id))
        .putU32(static_cast<uint8_t>(sysvarType(id)))
        .putU32(n + id);
}

// One message after the other, each sent once the receiver has it.
void drive(benchmark::State& state, uint32_t code, int sipPort, bool answerToSender) {
  StoreUnderLoad unit;
  if (!unit.ready()) {
    state.SkipWithError("cannot attach to the hub");
    return;
  }
  QNTudpClient& receiver = answerToSender ? unit.sender() : unit.watcher();
  uint32_t n = 0;
  for (auto _ : state) {
    QNTudpClient::TxMsg& msg = unit.sender().newMsg();
    if (code == 17) {
      msg.putU32(code);
    } else {
      putUpdate(msg, code, ++n, sipPort);
    }
    (void)msg.send(0);
    if (receiver.waitMsg(kWaitUs) <= 0) state.SkipWithError("no message arrived");
  }
  state.SetItemsProcessed(state.iterations());
}

// Message 15 taken into the store and passed on to the six others.
void BM_StoreUpdate(benchmark::State& state) { drive(state, 15, 0, false); }
// The same bytes under code 8, which the hub only passes on.
void BM_ForwardOnlySameSize(benchmark::State& state) { drive(state, 8, 0, false); }
// An update whose SIP port is busy: checked, corrected and sent to all seven clients.
void BM_StoreCorrectedUpdate(benchmark::State& state) {
  qntest::HeldPort busy(true, true);
  if (!busy.held()) {
    state.SkipWithError("cannot hold a port");
    return;
  }
  drive(state, 15, busy.port(), true);
}
// Message 17 answered with all 91 variables.
void BM_RequestAllVariables(benchmark::State& state) { drive(state, 17, 0, true); }

BENCHMARK(BM_StoreUpdate)->UseRealTime();
BENCHMARK(BM_ForwardOnlySameSize)->UseRealTime();
BENCHMARK(BM_StoreCorrectedUpdate)->UseRealTime();
BENCHMARK(BM_RequestAllVariables)->UseRealTime();

void roundTripsPlainRelay(benchmark::State& state) { throughPlainRelay(state, bounce); }
void floodPlainRelay(benchmark::State& state) { throughPlainRelay(state, flood); }

const bool registered = [] {
  sidebyside::registerPair("roundTrip", "hub", roundTripsThroughHub, "plainRelay",
                           roundTripsPlainRelay)
      .both([](auto* b) { b->UseRealTime(); });
  sidebyside::registerPair("hubEnds", "clientLibrary", roundTripsOfClientLibrary, "plainEnds",
                           roundTripsThroughHub)
      .both([](auto* b) { b->UseRealTime(); });
  sidebyside::registerPair("flood32", "hub", floodThroughHub, "plainRelay", floodPlainRelay)
      .both([](auto* b) { b->UseRealTime(); });
  sidebyside::registerPair("roundTripFloor", "plainRelay", roundTripsPlainRelay, "direct",
                           roundTripsDirect)
      .both([](auto* b) { b->UseRealTime(); });
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  (void)allowedCpus();
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--unpinned") == 0) {
      pinThreads = false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  return sidebyside::runMain(kept, argv, kRounds);
}
