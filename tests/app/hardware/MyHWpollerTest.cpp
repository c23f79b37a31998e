// The poller on its own clock: the temperature watch every 200 ticks and the load
// watch every 100 ticks from fixture files, with their latches; the CPU counters.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "RecordingSink.h"
#include "hardware/hw/HWparallelPort.h"
#include "hardware/hw/MyHWpoller.h"
#include "hardware/hw/QNTcpuStat.h"
#include "platform/portio/sim/SimPanel.h"
#include "support/UnitRoot.h"

namespace {

class PollerTest : public ::testing::Test {
 protected:
  // The fixture file with zero counters is in place before the poller is built, so its first load
  // reading counts from 0.
  void SetUp() override {
    platform::SimPanel::configure(platform::SimPanelConfig{});
    statFile = root.real("/fixture/stat");
    QNTcpuStat::setStatPath(statFile);
    setStat(0, 0);
    port.open();
    poller = std::make_unique<MyHWpoller>(sink, port);
    sink.clear();
  }
  // The path is static and would otherwise still point into this test's root for later tests.
  void TearDown() override { QNTcpuStat::setStatPath(QNTcpuStat::kStatPath); }
  // Counters with busy and idle ticks in "user" and "idle".
  void setStat(uint64_t busy, uint64_t idle) {
    root.writeFile("/fixture/stat", "cpu  " + std::to_string(busy) + " 0 0 " +
                                        std::to_string(idle) + " 0 0 0 0 0 0\ncpu0 1 2 3\n");
  }
  void setTemperature(int celsius) {
    root.writeFile("/sys/class/thermal/thermal_zone0/temp", std::to_string(celsius * 1000) + "\n");
  }
  void ticks(int n) {
    // Each call returns the next deadline, which becomes the time of the next call, so 200 ticks
    // are 10 seconds.
    for (int i = 0; i < n; ++i) now = poller->onTimer(now);
  }

  qntest::UnitRoot root;
  std::string statFile;
  RecordingSink sink;
  HWparallelPort port{sink};
  std::unique_ptr<MyHWpoller> poller;
  int64_t now = 1'000'000;
};

TEST_F(PollerTest, EachTickIsFiftyMillisecondsLater) {
  EXPECT_EQ(1'050'000, poller->onTimer(1'000'000));
}

// The readings are 86, 86, 82, 86, 79 and 86. The first sends a notice and sets the latch, 82
// leaves it set, and only 79 clears it, so the last 86 sends the second notice.
TEST_F(PollerTest, OverheatingLogsEveryTenSecondsAndNoticesOncePerEpisode) {
  const std::string warning = "3:WARNING: Temperature increased to 86 C !!!";
  setTemperature(86);
  ticks(199);
  EXPECT_TRUE(sink.lines.empty()) << "the first reading is 10 s after start";
  ticks(1);
  ticks(200);
  EXPECT_EQ((std::vector<std::string>{warning, warning}), sink.lines);
  EXPECT_EQ((std::vector<std::string>{MyHWpoller::kOverheatNotice}), sink.notices);
  setTemperature(82);
  ticks(200);
  setTemperature(86);
  ticks(200);
  EXPECT_EQ(1u, sink.notices.size()) << "80 to 85 keeps the latch";
  setTemperature(79);
  ticks(200);
  setTemperature(86);
  ticks(200);
  EXPECT_EQ(2u, sink.notices.size());
}

TEST_F(PollerTest, MissingTemperatureClearsTheLatchSilently) {
  setTemperature(90);
  ticks(200);
  sink.clear();
  std::remove(root.real("/sys/class/thermal/thermal_zone0/temp").c_str());
  ticks(200);
  EXPECT_TRUE(sink.lines.empty());
  setTemperature(90);
  ticks(200);
  // The list was emptied after the first notice, so this one is new: the failed reading in between
  // had cleared the latch.
  EXPECT_EQ(1u, sink.notices.size());
}

TEST_F(PollerTest, LoadLatchLogsAtHighAndBackAtLow) {
  struct Step {
    uint64_t busy, idle;  // cumulative counters at the reading
    bool logs;
    const char* line;
  };
  // The load comes from the difference to the reading before. From 95/5 to 155/45 there are 60
  // busy ticks of 100, which is 60 % and keeps the high state; the next 40 of 100 end it with a
  // line.
  const Step steps[] = {
      {95, 5, true, "3:CPU load reached 95 %"},
      {155, 45, false, ""},  // 60 %
      {195, 105, true, "3:CPU load reached 40 %"},
      {245, 155, false, ""},  // 50 %: not low enough to matter, already low
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.busy);
    sink.lines.clear();
    setStat(s.busy, s.idle);
    ticks(100);
    if (s.logs) {
      EXPECT_EQ((std::vector<std::string>{s.line}), sink.lines);
    } else {
      EXPECT_TRUE(sink.lines.empty());
    }
  }
}

TEST(CpuStat, CountersAndLoad) {
  qntest::UnitRoot root;
  root.writeFile("/stat", "cpu  1 2 3 4 5 6 7 8\n");
  QNTcpuStat::setStatPath(root.real("/stat"));
  QNTcpuStat a;
  ASSERT_EQ(0, a.read());
  // Idle adds the fourth and fifth counters, 4 + 5. The sum takes the first seven, 1 to 7, and
  // leaves the eighth out.
  EXPECT_EQ(9u, a.idle());
  EXPECT_EQ(28u, a.sum());
  QNTcpuStat b = a;
  // Negative results are no loads: -2 for two readings with no ticks between them, -1 after
  // read(false).
  EXPECT_EQ(-2.0, QNTcpuStat::load(a, b));
  b.read(false);
  EXPECT_EQ(-1.0, QNTcpuStat::load(a, b));
  root.writeFile("/stat", "cpu  garbage\n");
  EXPECT_EQ(-1, b.read());
  QNTcpuStat::setStatPath(root.real("/none"));
  EXPECT_EQ(-1, b.read());
  // A failed read leaves no old counters behind.
  EXPECT_EQ(0u, b.sum());
  QNTcpuStat::setStatPath(QNTcpuStat::kStatPath);
}

}  // namespace
