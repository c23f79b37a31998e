// The web process's two live data paths, measured on a web unit (hub, storage and html as
// the tests start them) inside the benchmark's own private network.
// - Meter stream: 32 clients of "/tlr/mtr" at 25 ms for 10 s. Figures: html's CPU time
//   over the run (from /proc/<pid>/stat), the average interval from the count of blocks,
//   and the p50, p99 and largest gap between two blocks of one client as they arrive,
//   against the 25-ms target, whose limit is the stream thread's sleep granularity
//   (blocks read in one receive count as one arrival time).
// - Applet relay: small messages sent to html through the hub in windows of a few hundred,
//   each forwarded by the relay to one logged-in client. Figure: messages per second
//   reaching the client, beside a bare TCP socket pair that sends the same frames one
//   send each and reads them with the same reader.
// A driver program: figures are printed, nothing is asserted.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "bench/support/LoadRun.h"
#include "support/ClientTypes.h"
#include "support/CoreUnit.h"
#include "support/UnitDriver.h"
#include "support/WebUnit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMeterClients = 32;
constexpr int kMeterIntervalMs = 25;
constexpr int kMeterSeconds = 10;
constexpr int kHeaderBytes = 2000;
constexpr uint16_t kRelayPort = 7177;
constexpr int kRelayMessages = 20000;
constexpr int kRelayWindow = 200;
constexpr uint32_t kProbeCode = 150;  // html does nothing with it; the relay forwards it
constexpr int kProbeBody = 12;
constexpr const char* kPassword = "bench-secret";

double msSince(Clock::time_point t0, Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t - t0).count();
}

bool sendAll(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// One stream client: the bytes after the header and the arrival time of each block.
struct MeterClient {
  int fd = -1;
  std::string text;
  size_t headerLeft = kHeaderBytes;
  std::vector<Clock::time_point> blocks;

  void take(const char* data, size_t n, Clock::time_point now) {
    const size_t skip = std::min(headerLeft, n);
    headerLeft -= skip;
    text.append(data + skip, n - skip);
    size_t end;
    while ((end = text.find("\n\n")) != std::string::npos) {
      blocks.push_back(now);
      text.erase(0, end + 2);
    }
  }
};

void meterStream(qntest::WebUnit& unit) {
  const pid_t html = unit.html()->pid();
  std::vector<MeterClient> clients(kMeterClients);
  const std::string request = "GET /tlr/mtr?interval=" + std::to_string(kMeterIntervalMs) +
                              "&duration=" + std::to_string(kMeterSeconds + 2) +
                              " HTTP/1.0\r\n\r\n";
  // One at a time, each up to its header: the web server's listen queue is short.
  char buffer[65536];
  for (MeterClient& c : clients) {
    c.fd = loadrun::connectLoopback(static_cast<uint16_t>(unit.webPort()));
    if (c.fd < 0 || !sendAll(c.fd, request)) {
      std::printf("meter stream: cannot open a client\n");
      return;
    }
    while (c.headerLeft > 0) {
      const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        std::printf("meter stream: a client got no header\n");
        return;
      }
      c.take(buffer, static_cast<size_t>(n), Clock::now());
    }
  }
  const double cpuBefore = loadrun::processCpuSeconds(html);
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + std::chrono::seconds(kMeterSeconds);
  std::vector<pollfd> fds;
  for (const MeterClient& c : clients) fds.push_back({c.fd, POLLIN, 0});
  while (Clock::now() < end) {
    if (poll(fds.data(), fds.size(), 50) <= 0) continue;
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
      if (n > 0) clients[i].take(buffer, static_cast<size_t>(n), now);
    }
  }
  const double cpu = loadrun::processCpuSeconds(html) - cpuBefore;
  std::vector<double> gaps;
  std::vector<double> spans;  // per client: the average interval over the run
  size_t blocks = 0;
  for (MeterClient& c : clients) {
    blocks += c.blocks.size();
    for (size_t i = 1; i < c.blocks.size(); ++i)
      gaps.push_back(msSince(c.blocks[i - 1], c.blocks[i]));
    if (c.blocks.size() > 1)
      spans.push_back(msSince(c.blocks.front(), c.blocks.back()) /
                      static_cast<double>(c.blocks.size() - 1));
    close(c.fd);
  }
  std::printf(
      "meter stream: %d clients at %d ms for %d s: %zu blocks, html CPU %.3f s (%.1f %%)\n"
      "  gap between blocks (target %d ms): %.2f ms on average (clients' median), p50 %.2f ms, p99 "
      "%.2f "
      "ms, largest %.2f "
      "ms\n",
      kMeterClients, kMeterIntervalMs, kMeterSeconds, blocks, cpu, 100 * cpu / kMeterSeconds,
      kMeterIntervalMs, percentile(spans, 0.5), percentile(gaps, 0.5), percentile(gaps, 0.99),
      gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()));
}

std::string le32(uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (8 * i));
  return out;
}

std::string frame(const std::string& payload) {
  std::string out = "\xC5\x39";
  out += static_cast<char>(payload.size() >> 8);
  out += static_cast<char>(payload.size() & 0xFF);
  return out + payload;
}

// Reads frames from a stream and counts those of one code.
struct FrameReader {
  std::string bytes;
  int counted = 0;
  int lastAnswer = -1;

  void take(const char* data, size_t n, uint32_t code) {
    bytes.append(data, n);
    while (bytes.size() >= 4) {
      const size_t length = (static_cast<uint8_t>(bytes[2]) << 8) | static_cast<uint8_t>(bytes[3]);
      if (bytes.size() < 4 + length) break;
      uint32_t got = 0;
      if (length >= 4) std::memcpy(&got, bytes.data() + 4, 4);
      if (got == code) ++counted;
      if (length == 4) lastAnswer = static_cast<int>(got);
      bytes.erase(0, 4 + length);
    }
  }

  // Reads from fd until want frames were counted or the time-out passed.
  bool readUntil(int fd, int want, uint32_t code, int timeoutMs) {
    char buffer[65536];
    const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (counted < want && Clock::now() < limit) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      take(buffer, static_cast<size_t>(n), code);
    }
    return counted >= want;
  }
};

// Messages per second through the hub, html and the relay to one logged-in client.
double relayRate(qntest::WebUnit& unit, int& lost) {
  qntest::UnitDriver& driver = unit.driver();
  constexpr uint32_t kSysvarUpdate = 15, kSwInfo = 156;
  (void)driver.send(kSysvarUpdate, le32(0) + le32('s') + kPassword + std::string(1, '\0'));
  (void)driver.send(kSwInfo, "", qntest::kHTML);
  (void)driver.waitFor(kSwInfo);  // html has the password once it answered
  const int fd = loadrun::connectLoopback(kRelayPort);
  if (fd < 0) return 0;
  const int on = 1;
  (void)setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  FrameReader reader;
  (void)sendAll(fd, frame(le32(2) + kPassword + std::string(1, '\0')));
  char buffer[256];
  while (reader.lastAnswer < 0) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reader.take(buffer, static_cast<size_t>(n), kProbeCode);
  }
  if (reader.lastAnswer != 0) {
    std::printf("applet relay: the login was refused\n");
    close(fd);
    return 0;
  }
  const std::string body(kProbeBody, 'x');
  const Clock::time_point start = Clock::now();
  int sent = 0;
  lost = 0;
  while (sent < kRelayMessages) {
    for (int i = 0; i < kRelayWindow; ++i) (void)driver.send(kProbeCode, body, qntest::kHTML);
    sent += kRelayWindow;
    if (!reader.readUntil(fd, sent - lost, kProbeCode, 500)) lost = sent - reader.counted;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(fd);
  return reader.counted / seconds;
}

// The same frames over a bare TCP socket pair on the loopback, one send per frame.
double bareRate() {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  (void)bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  (void)listen(listener, 1);
  (void)getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int client = loadrun::connectLoopback(ntohs(address.sin_port));
  const int server = accept(listener, nullptr, nullptr);
  close(listener);
  const std::string one = frame(le32(kProbeCode) + std::string(kProbeBody, 'x'));
  FrameReader reader;
  const Clock::time_point start = Clock::now();
  for (int sent = 0; sent < kRelayMessages; sent += kRelayWindow) {
    for (int i = 0; i < kRelayWindow; ++i) (void)sendAll(server, one);
    (void)reader.readUntil(client, sent + kRelayWindow, kProbeCode, 500);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(client);
  close(server);
  return reader.counted / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qntest::insidePrivateNetwork())
    return qntest::runSelfInPrivateNetwork(argc, argv, std::chrono::seconds(300)) == 0 ? 0 : 1;
  qntest::WebUnit unit;
  if (unit.webPort() == 0) {
    std::fprintf(stderr, "the web unit did not start\n%s\n", unit.htmlOut().c_str());
    return 1;
  }
  meterStream(unit);
  int lost = 0;
  const double relay = relayRate(unit, lost);
  const double bare = bareRate();
  std::printf(
      "applet relay: %d messages of %d bytes in windows of %d: %.0f messages/s to the client "
      "(%d lost on the way), bare TCP pair: %.0f frames/s, ratio %.3f\n",
      kRelayMessages, 4 + kProbeBody, kRelayWindow, relay, lost, bare, bare > 0 ? relay / bare : 0);
  return 0;
}
