// Round trips per second of a small core-link message (code and one value, 16 bytes
// on the wire) between the client and a minimal echo on loopback, beside a bare
// sendto/recvfrom ping-pong of the same datagram size. The ratio of the two is the
// client's overhead.
#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "QNFTlib/corelink/QNTudpClient.h"
#include "QNFTlib/net/QNTsockAddr.h"

namespace {

constexpr int kDatagramSize = 16;

int boundLoopbackSocket(sockaddr_in& address) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t len = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
  return fd;
}

// Sends every datagram back to its sender. As a hub it answers a connect packet
// (type 0) with slot 0; data packets go back as they came.
class Echo {
 public:
  explicit Echo(bool answerConnect)
      : fd_(boundLoopbackSocket(address_)),
        thread_([this, answerConnect] { run(answerConnect); }) {}
  ~Echo() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  const sockaddr_in& address() const { return address_; }

 private:
  void run(bool answerConnect) {
    uint8_t buffer[2048];
    pollfd p{fd_, POLLIN, 0};
    while (!stop_) {
      if (poll(&p, 1, 50) != 1) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n =
          recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 2) continue;
      if (answerConnect && buffer[1] == 0 && n == 12) std::memset(buffer + 8, 0, 4);
      sendto(fd_, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }

  sockaddr_in address_{};
  std::atomic<bool> stop_{false};
  int fd_;
  std::thread thread_;
};

void BM_CoreLinkRoundTrip(benchmark::State& state) {
  Echo echo(true);
  QNTudpClient client;
  if (client.connect(QNTsockAddr::loopbackIPv4(ntohs(echo.address().sin_port)), 7, 1000000) != 0) {
    state.SkipWithError("connect failed");
    return;
  }
  uint32_t i = 0;
  for (auto _ : state) {
    QNTudpClient::TxMsg& msg = client.newMsg();
    msg.putU32(70).putU32(i++);
    if (msg.send(0) != 0 || client.waitMsg(-1) != 8) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_BareRoundTrip(benchmark::State& state) {
  Echo echo(false);
  sockaddr_in local{};
  const int fd = boundLoopbackSocket(local);
  uint8_t datagram[kDatagramSize] = {};
  uint8_t reply[2048];
  for (auto _ : state) {
    sendto(fd, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&echo.address()),
           sizeof(sockaddr_in));
    sockaddr_in from{};
    socklen_t len = sizeof from;
    if (recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &len) !=
        kDatagramSize) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
  close(fd);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CoreLinkRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareRoundTrip)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
