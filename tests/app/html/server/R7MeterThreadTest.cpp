// The meter stream's client schedule and texts: the interval floor, the duration in
// milliseconds and its clamp, the header block and the block lines; the stream thread
// letting a block go.
#include <chrono>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "html/server/R7MeterThread.h"

namespace {

TEST(R7MeterConn, IntervalFloorAndDurationInMilliseconds) {
  struct Case {
    int64_t duration;
    uint16_t interval;
    int32_t remaining;
    uint16_t takenInterval;
  };
  const Case cases[] = {
      {-1, 1000, R7MeterConn::kNoEnd, 1000},
      {0, 24, 0, 25},
      {5, 0, 5000, 25},
      {5, 25, 5000, 25},
      {2147483, 65535, 2147483000, 65535},
      // Beyond it the milliseconds no longer fit: no end.
      {2147484, 26, R7MeterConn::kNoEnd, 26},
      {4294967296LL, 100, R7MeterConn::kNoEnd, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    QNTtcpSocket socket;
    const R7MeterConn client(socket, c.duration, c.interval);
    EXPECT_EQ(c.remaining, client.remaining);
    EXPECT_EQ(c.takenInterval, client.interval);
    EXPECT_EQ(0, client.countdown);
  }
}

TEST(R7MeterThread, HeaderIsTwoThousandBytesEndingInALineFeed) {
  const std::string_view header = R7MeterThread::header();
  ASSERT_EQ(2000u, header.size());
  const std::string head =
      "HTTP/1.1 200 OK\r\nConnection: close\r\nCache-Control: no-cache\r\n"
      "Access-Control-Allow-Origin: *\r\nContent-Type: text/plain\r\n\r\n";
  EXPECT_EQ(head, header.substr(0, head.size()));
  EXPECT_EQ(std::string(2000 - head.size() - 1, ' '),
            header.substr(head.size(), 1999 - head.size()));
  EXPECT_EQ('\n', header.back());
}

TEST(R7MeterThread, BlockTakesTheSignedLowHalvesInItsLineOrder) {
  // Words at offsets 0, 4, 8 and 12, little-endian; the high halves never show.
  const uint8_t block[16] = {0xF6, 0xFF, 0x34, 0x12, 0x2C, 0x01, 0xCD, 0xAB,
                             0x00, 0x80, 0x01, 0x00, 0xFF, 0x7F, 0xFF, 0xFF};
  EXPECT_EQ("MTR OCH 1 PEEK:-32768:32767\nMTR ICH 1 PEEK:-10:300\n\n",
            R7MeterThread::formatBlock(block));
  const uint8_t zero[16] = {};
  EXPECT_EQ("MTR OCH 1 PEEK:0:0\nMTR ICH 1 PEEK:0:0\n\n", R7MeterThread::formatBlock(zero));
}

// Reads what the stream sent until text has come (true) or a few seconds passed; what
// came stays in got.
bool readUntil(int fd, std::string& got, const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    got.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// The web process lets the meter block go (its share detached) while the stream thread
// runs on: after forgetMeters the thread reads nothing of it (the sanitizer build sees a
// read of the freed block) and streams zero levels.
TEST(R7MeterThread, AForgottenBlockIsNoLongerRead) {
  int ends[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
  auto block = std::make_unique<uint8_t[]>(16);
  for (int i = 0; i < 16; ++i) block[static_cast<size_t>(i)] = 0;
  block[0] = 7;  // ICH first value
  block[8] = 9;  // OCH first value
  QNTtcpSocket streamEnd(ends[0]);
  R7MeterThread& thread = R7MeterThread::instance(block.get());
  thread.setMeters(block.get());
  ASSERT_TRUE(thread.registerClient(new R7MeterConn(streamEnd, -1, 25)));
  std::string got;
  ASSERT_TRUE(readUntil(ends[1], got, "MTR OCH 1 PEEK:9:0\nMTR ICH 1 PEEK:7:0\n\n")) << got;

  R7MeterThread::forgetMeters();
  block.reset();
  got.clear();
  EXPECT_TRUE(readUntil(ends[1], got, "MTR OCH 1 PEEK:0:0\nMTR ICH 1 PEEK:0:0\n\n")) << got;
  close(ends[1]);  // the stream thread drops the client at its next send
}

}  // namespace
