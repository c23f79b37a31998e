// A test server on its own select loop in its own thread, so that curl, python or a
// browser run by the test can talk to it. Everything of the server happens on that
// thread; the test reaches it only through call().
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "HttpTestServer.h"
#include "QNFTlib/base/QNFtickUs.h"
#include "QNFTlib/select/QNTselFDSET.h"
#include "QNFTlib/select/QNTselLoop.h"
#include "QNFTlib/select/QNTselTim.h"

namespace httptest {

// Wakes the loop every 10 ms so that it sees calls and the stop request.
class Ticker : public QNTselTim {
 public:
  int64_t onTimer(int64_t now) override { return now + 10'000; }
};

// Refuses every peer that is not on loopback: the tests serve this machine only.
class LoopbackServer : public TestServer {
 public:
  QNTtcpClient* createConnection(const QNTsockAddr& peer) override {
    return peer.isLoopback() ? TestServer::createConnection(peer) : nullptr;
  }
};

inline uint16_t freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Starts server on a port that was free a moment ago; 0 when none could be had.
inline uint16_t startOnFreePort(QNThttpServer& server, QNTselFDSET& loop) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const uint16_t port = freePort();
    if (server.start(port, loop, 128, QNTtcpSocket::kModeIPv4) == 0) return port;
  }
  return 0;
}

class ServerThread {
 public:
  using Call = std::function<void(LoopbackServer&)>;

  explicit ServerThread(Call configure = nullptr) : thread_([this, configure] { run(configure); }) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return started_; });
  }
  ~ServerThread() {
    stop_ = true;
    thread_.join();
  }
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;

  uint16_t port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Runs call on the loop thread and waits until it has run.
  void call(const Call& call) {
    std::unique_lock<std::mutex> lock(mutex_);
    bool done = false;
    calls_.push_back([&](LoopbackServer& server) {
      call(server);
      done = true;
    });
    ready_.wait(lock, [&] { return done; });
  }
  // Polls predicate on the loop thread until it holds or the deadline passes.
  bool waitFor(const std::function<bool(LoopbackServer&)>& predicate, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      bool holds = false;
      call([&](LoopbackServer& server) { holds = predicate(server); });
      if (holds) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  void run(const Call& configure) {
    QNTselFDSET loop;
    QNTselLoop stepper(loop);
    Ticker ticker;
    LoopbackServer server;
    if (configure) configure(server);
    port_ = startOnFreePort(server, loop);
    loop.addTim(&ticker, QNFtickUs() + 10'000);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      started_ = true;
    }
    ready_.notify_all();
    while (!stop_) {
      runCalls(server);
      (void)stepper.step(QNFtickUs());
    }
    runCalls(server);
  }
  void runCalls(LoopbackServer& server) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!calls_.empty()) {
      calls_.front()(server);
      calls_.pop_front();
    }
    lock.unlock();
    ready_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Call> calls_;
  bool started_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<uint16_t> port_{0};
  std::thread thread_;
};

}  // namespace httptest
