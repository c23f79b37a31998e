// Round trips of a small message between two core-link clients through the hub's
// server and dispatcher (relayed by client type), beside the same exchange through a
// bare relay thread and directly between two UDP sockets. The direct exchange never
// waits for another thread; both relayed ones wake a thread four times per round trip,
// which is what sets them apart from it. Run by hand; the hub listens on a free
// loopback port.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/net/QNTudpSocket.h"
#include "app/common/IPClogger.h"
#include "app/core/server/MyServer.h"
#include "platform/board/Board.h"

namespace {

constexpr int kUI = 3;
constexpr int kHTML = 7;
constexpr int64_t kWaitUs = 1'000'000;

class RunningHub {
 public:
  RunningHub() {
    char root[] = "/tmp/bench-core-XXXXXX";
    rootPath_ = mkdtemp(root);
    platform::setUnitRoot(rootPath_);
    server_ = std::make_unique<MyServer>(0, log_);
    server_->listen(0);
    port_ = server_->socket().getLocalAddr().port();
    thread_ = std::thread([this] {
      while (!stop_) server_->onDatagram(1, 20'000);
    });
  }
  ~RunningHub() {
    stop_ = true;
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

void sendSmall(QNTudpClient& client, int destination) {
  QNTudpClient::TxMsg& msg = client.newMsg();
  msg.putU32(999).putU32(1);
  msg.send(destination);
}

void BM_RoundTripThroughHub(benchmark::State& state) {
  RunningHub hub;
  QNTudpClient a;
  QNTudpClient b;
  if (a.connect(hub.address(), kUI, kWaitUs) != 0 || b.connect(hub.address(), kHTML, kWaitUs) != 0) {
    state.SkipWithError("cannot attach to the hub");
    return;
  }
  // The greeting of each client.
  while (a.waitMsg(50'000) > 0) {
  }
  while (b.waitMsg(50'000) > 0) {
  }
  for (auto _ : state) {
    sendSmall(a, kHTML);
    if (b.waitMsg(kWaitUs) <= 0) state.SkipWithError("lost on the way there");
    sendSmall(b, kUI);
    if (a.waitMsg(kWaitUs) <= 0) state.SkipWithError("lost on the way back");
  }
  state.SetItemsProcessed(state.iterations());
}

// Round trips of a 16-byte datagram between two sockets already aimed at their peer.
void bounce(benchmark::State& state, QNTudpSocket& a, QNTudpSocket& b) {
  char message[16] = {};
  char buffer[64];
  for (auto _ : state) {
    a.sendDatagram(message, sizeof message);
    if (b.receiveDatagram(buffer, sizeof buffer, kWaitUs) <= 0) state.SkipWithError("lost on the way there");
    b.sendDatagram(message, sizeof message);
    if (a.receiveDatagram(buffer, sizeof buffer, kWaitUs) <= 0) state.SkipWithError("lost on the way back");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RoundTripDirect(benchmark::State& state) {
  QNTudpSocket a;
  QNTudpSocket b;
  a.bindAddr(QNTsockAddr::loopbackIPv4(0), false);
  b.bindAddr(QNTsockAddr::loopbackIPv4(0), false);
  a.openTo(b.getLocalAddr());
  b.openTo(a.getLocalAddr());
  bounce(state, a, b);
}

// The floor for any relay in a thread of its own: a thread that only receives on one
// socket and passes each datagram on to the other end through a second one, as the
// hub does, without a header, a client table or a handler.
class PlainRelay {
 public:
  // Passes datagrams from end a to end b and the others back to a.
  PlainRelay(const QNTsockAddr& a, const QNTsockAddr& b) {
    a_.copy(a);
    toA_.openTo(a);
    toB_.openTo(b);
    in_.bindAddr(QNTsockAddr::loopbackIPv4(0), false);
    thread_ = std::thread([this] {
      char buffer[64];
      while (!stop_) {
        const int n = in_.receiveDatagram(buffer, sizeof buffer, 20'000);
        if (n <= 0) continue;
        QNTudpSocket& out = in_.lastSender().port() == a_.port() ? toB_ : toA_;
        out.sendDatagram(buffer, n);
      }
    });
  }
  ~PlainRelay() {
    stop_ = true;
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

void BM_RoundTripPlainRelay(benchmark::State& state) {
  QNTudpSocket a;
  QNTudpSocket b;
  a.bindAddr(QNTsockAddr::loopbackIPv4(0), false);
  b.bindAddr(QNTsockAddr::loopbackIPv4(0), false);
  PlainRelay relay(a.getLocalAddr(), b.getLocalAddr());
  a.openTo(relay.address());
  b.openTo(relay.address());
  bounce(state, a, b);
}

BENCHMARK(BM_RoundTripThroughHub)->UseRealTime();
BENCHMARK(BM_RoundTripPlainRelay)->UseRealTime();
BENCHMARK(BM_RoundTripDirect)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
